// Fixture of the Mega tests: the reader alone on a Mega file, the console's
// form of its texts, and the sample that the reader writes.
#ifndef DROV_TESTS_TRANSLATOR_MEGA_FIXTURE_H
#define DROV_TESTS_TRANSLATOR_MEGA_FIXTURE_H

#include <cstddef>
#include <string>

#include "translator/translator_fixture.h"

const char* const HEAD = "#mega\nTITLE: Example\n";

class MegaTest : public TranslatorTest {
protected:
    // The reader on a Mega file of the usual first two lines and `body`.
    std::string read_mega(std::string const& body)
    {
        return read_alone(&imp_exp::read_mega, "in.meg", HEAD + body);
    }

    // The console's form of `text` on the file `name` of the test folder: the
    // file's path after each "the Mega file", as the console names the file
    // that the reader reads.
    std::string on_console(std::string text, const char* name = "in.meg") const
    {
        const std::string file = "the Mega file";
        const std::string path = " " + (dir / name).string();
        for (std::size_t at = text.find(file); at != std::string::npos;
             at = text.find(file, at + file.size() + path.size()))
            text.insert(at + file.size(), path);
        return text;
    }
};

// The sample that the reader writes: its head and the records of its taxa.
inline std::string sample(const char* name, int size, std::string const& records)
{
    return std::string("\t [[Samples]]\n\t\t SampleName=\"") + name + "\"\n\t\t SampleSize="
           + std::to_string(size) + "\n\t\t SampleData={\n" + records + "       }\n\n";
}

#endif
