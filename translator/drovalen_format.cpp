// The project format as source and as target of a translation. As source,
// the cleaned copy of the project file (comments gone, blanks normalised, the
// files it names with EXTERN cleaned too) becomes the temporary project; the
// export step reads the EXTERN files from their cleaned copies, as a run
// does, and any other from the source project's folder. The copies lie in a
// new folder of their own beside the temporary project, never in a results
// folder, where a user may keep files of their names. As
// target, the temporary project is copied to the output. Both copy lines of
// any length whole and end the text with one more empty line.
//
// A source whose read fails, or one of its EXTERN files, is refused, and so
// is a copy that cannot be read back (imp_exp::unable_to_read).
//
// A source's Mantel subsection is left out of the temporary project: no
// target format holds it. The export step reads the temporary project with
// the run's reader, so that a source is refused where a run refuses it.
#include <cctype>
#include <memory>

#include "core/errors.h"
#include "core/input_file.h"
#include "core/keyword_line.h"
#include "core/output_file.h"
#include "project/cleaner.h"
#include "project/profile_settings.h"
#include "translator/imp_exp.h"
#include "core/file_helpers.h"

namespace {

// True when the line, without the blanks around it, begins with `head` (in
// any case).
bool begins_line(std::string const& line, const char* head)
{
    std::size_t at = line.find_first_not_of(" \t");
    for (std::size_t k = 0; head[k] != '\0'; ++k, ++at)
        if (at >= line.size()
            || std::toupper(static_cast<unsigned char>(line[at])) != head[k])
            return false;
    return true;
}

// Each line followed by a line end, then one empty line. With `without_mantel`
// the lines from a "[[Mantel]]" header to the next section or subsection
// header are left out, as the log says.
void copy_lines(std::istream& in, std::ostream& out, bool without_mantel = false)
{
    std::string line;
    bool in_mantel = false;
    while (imp_exp::read_line(in, line)) {
        if (without_mantel && begins_line(line, "[[MANTEL]]")) {
            in_mantel = true;
            *_ZOS_ << "\n\t\tThe [[Mantel]] subsection is left out: no target format holds it\n";
            continue;
        }
        in_mantel = in_mantel && !begins_line(line, "[");
        if (!in_mantel)
            out << line << '\n';
    }
    out << '\n';
}

} // namespace

int imp_exp::read_drovalen()
{
    source_copies = std::make_unique<cleaner>();
    cleaner& clean = *source_copies;
    clean.copy_into_new_folder(core_dir, "dum_dro");
    if (!clean.execute(ProfileSettings::LocusSeparator, input_name.str)
        || clean.get_clean_proj() == nullptr) {
        // A line too long or an EXTERN file that cannot be read, named.
        const std::string refusal = clean.refusal();
        const std::optional<FileFailure> failed = clean.read_failure();
        source_copies.reset();
        if (failed)
            read_failures.push_back(*failed);
        if (!refusal.empty()) {
            *_ZOS_ << "\n\t\tTranslator is unable to read the input file " << input_name << ": "
                   << refusal << std::endl;
            return 0;
        }
        // A read that failed, which the caller names with the file.
        if (failed) {
            *_ZOS_ << "\n\t\tTranslator is unable to read the input file " << input_name
                   << ": a read of it or of a file it names, or a write of their copies, failed"
                   << std::endl;
            return 0;
        }
        return unable_to_open_input(input_name);
    }
    // The temporary project keeps the EXTERN names as written, so the export
    // step resolves them against the source project's folder, as a run does.
    source_dir = input_name;
    source_dir.extract_path();
    for (int i = 1; i < clean.source_names.count; ++i)
        input_files.push_back(external_path(source_dir, clean.source_names[i]).str);
    InputFile in(clean.get_clean_proj());
    if (!in.is_open())
        return unable_to_open_input(input_name);
    copy_lines(in, *os, true);
    if (in.end())
        return unable_to_read(in, "cleaned copy of the input file");
    return 1;
}

int imp_exp::write_drovalen()
{
    InputFile in(input_name.str);
    if (!in.is_open())
        return unable_to_open_input(in);
    copy_lines(in, *os);
    if (in.end())
        return unable_to_read(in, "temporary project");
    return 1;
}
