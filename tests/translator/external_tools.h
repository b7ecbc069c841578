// The independent readers and writers that the end-to-end tests of the
// translator run where they are installed (Biopython, EMBOSS, R with ape),
// and the check scripts of tests/translator that drive them.
#ifndef DROV_TESTS_TRANSLATOR_EXTERNAL_TOOLS_H
#define DROV_TESTS_TRANSLATOR_EXTERNAL_TOOLS_H

#include <cstdlib>
#include <filesystem>
#include <string>

// True when the shell finds this program.
inline bool have_program(const char* name)
{
    return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

// The Python interpreter that has this module of the Biopython package, or "".
inline std::string python_with(std::string const& module)
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string probe = std::string(python) + " -c 'import " + module + "' > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return "";
}

// True when R runs with the ape package.
inline bool have_ape()
{
    return std::system("Rscript -e 'library(ape)' > /dev/null 2>&1") == 0;
}

// The command that runs one of the check scripts of tests/translator with
// this interpreter.
inline std::string check_script(std::string const& interpreter, const char* script)
{
    return interpreter + " '"
           + (std::filesystem::path(DROV_TEST_DATA).parent_path() / "translator" / script).string()
           + "' ";
}

#endif
