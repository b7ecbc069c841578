// WinKesta data set to project text.
//
// A WinKesta set is a list file, one population file per population and a
// distance file. The list file's first line gives the number of groups as
// its first word and the set's title after it (the title alone, so that the
// writer, which puts the number of groups before it, keeps it as it was); every following line, up to the
// first empty one, names the populations of one group (a word "+++" ends a
// group within a line). Population <name> is the file prefix + name + ".pop":
// its sample size as the first word of its first line, then one line per
// haplotype, its id and absolute frequency. The distance file holds the
// haplotype labels on its first line and the lower triangle of their
// distances below.
//
// The project holds haplotype frequencies (FREQUENCY data), one sample per
// population, the distance file as an external matrix and the groups as its
// genetic structure. The list file, the distance file and every population
// file must be found (beside the working directory, or in the core
// directory): one that is not stops the reading, its name in the log.
//
// A read of one of these files that fails, or one that changed while it was
// read, refuses the set, naming that file and the system's reason or the
// change, in place of any cause found in what was read of it (a list, a
// population or a distance file cut short, or read part from one version
// and part from another, is not the file). Each file is ended once read,
// before what it holds is weighed.
//
// A set that is not laid out so is refused, its cause (and line) in the log:
// a list file's first line that does not begin with the number of groups,
// or a number other than the groups its lines give; no population; a group
// without population; a population file without its sample size first or
// without haplotypes, or with a line other than a haplotype's id and
// frequency; a distance file without labels, or whose rows are not the lower
// triangle of as many haplotypes as it has labels (row i holds i distances),
// such as a file without its label line, whose first row would be taken as
// the labels; a label holding '#', '}' or a control character, which the
// project (which names the distance file as it is) could not read; a
// population's haplotype that is not among the labels, whose distances a
// run could not find.
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/conversions.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "translator/imp_exp.h"
#include "translator/written_project.h"

namespace {

const char* const GROUP_END = "+++";

// The cause of a refusal to the log; false.
bool refuse_set(std::string const& cause)
{
    *_ZOS_ << "\n\t\t" << cause << std::endl;
    return false;
}

bool is_count(std::string const& word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// A frequency: digits with at most one decimal point among them.
bool is_frequency(std::string const& word)
{
    std::size_t point = word.find('.');
    if (point == std::string::npos)
        return is_count(word);
    return is_count(word.substr(0, point) + word.substr(point + 1));
}

// A distance as the project reader takes it: a whole word that strtod reads,
// finite.
bool is_distance(std::string const& word)
{
    char* used = nullptr;
    double value = std::strtod(word.c_str(), &used);
    return used == word.c_str() + word.size() && std::isfinite(value);
}

bool are_distances(std::vector<std::string> const& words)
{
    for (std::string const& word : words)
        if (!is_distance(word))
            return false;
    return true;
}

// The rows of the distance file `path` after its label line: row i of the
// lower triangle holds i distances, one row for each of the `labels`, blank
// lines after the last. "" when they are so, else the cause and its line:
// a row cut or too long, a word that is not a distance, or a row too many;
// a first line of numbers is named as the label line that may be missing.
std::string distance_rows_fault(std::istream& dist, std::string const& path,
                                std::vector<std::string> const& labels,
                                std::string const& label_line)
{
    const std::size_t size = labels.size();
    std::string hint = are_distances(labels)
                           ? " (its first line, \"" + label_line
                                 + "\", is taken as the haplotype labels: is the line of labels "
                                   "missing?)"
                           : "";
    std::string line;
    std::size_t row = 0;
    for (int number = 2; imp_exp::read_line(dist, line); ++number) {
        std::vector<std::string> words = imp_exp::words_of(line);
        // Built only for a refusal, not for every row.
        auto at = [&] {
            return "Line " + std::to_string(number) + " of the distance file " + path;
        };
        if (row == size) {
            if (words.empty())
                continue;
            return at() + ", \"" + line + "\", comes after the " + std::to_string(size)
                   + " rows of its " + std::to_string(size) + " haplotype labels" + hint;
        }
        ++row;
        for (std::string const& word : words)
            if (!is_distance(word))
                return at() + ": \"" + word + "\" is not a distance";
        if (words.size() != row)
            return at() + ", \"" + line + "\", holds " + std::to_string(words.size())
                   + " distances where row " + std::to_string(row)
                   + " of the lower triangle holds " + std::to_string(row) + hint;
    }
    if (row < size)
        return "The distance file " + path + " ends after " + std::to_string(row) + " of the "
               + std::to_string(size) + " rows of its haplotype labels";
    return "";
}

// The cause for a label that the project reader would cut ('#' begins a
// comment, '}' ends a block): the project names the distance file as it is,
// so its labels cannot be written otherwise. "" when every label is read.
std::string unreadable_label(std::vector<std::string> const& labels, std::string const& path)
{
    for (std::string const& label : labels)
        if (imp_exp::record_name(label) != label)
            return "The label \"" + label + "\" on line 1 of the distance file " + path
                   + " holds a '#', a '}' or a control character, which a project cannot read "
                     "in a label";
    return "";
}

// The distance file `path` read whole: its label line into `labels`; "" when
// its labels and rows are sound, else the cause.
std::string read_distance_file(std::istream& dist, std::string const& path, std::string& labels)
{
    imp_exp::read_line(dist, labels);
    std::vector<std::string> label_words = imp_exp::words_of(labels);
    if (label_words.empty())
        return "The distance file " + path + " holds no haplotype label on its first line";
    std::string fault = distance_rows_fault(dist, path, label_words, labels);
    return fault.empty() ? unreadable_label(label_words, path) : fault;
}

// Opens `name`, or else the same name in the core directory; `name` becomes
// the name that was opened or tried last. A name where something stands
// that cannot be read (a file without leave to read it, a FIFO, a device,
// another user's link) is not looked for further: the file is then not
// missing (InputFile::missing), and its refusal says why.
bool open_here_or_in_core(InputFile& file, my_string& name, my_string const& core_dir)
{
    for (my_string const& tried : {name, core_dir + name}) {
        name = tried;
        file.open(name.str);
        if (!file.missing())
            return file.is_open();
    }
    return false;
}

class WinKestaReader {
public:
    WinKestaReader(imp_exp& translator, std::ostream& out, my_string const& prefix,
                   my_string const& core_dir, std::vector<std::string>& inputs,
                   std::vector<std::string> const& labels, std::string const& dist_path)
        : translator(translator), out(out), text(out), prefix(prefix), core_dir(core_dir),
          inputs(inputs),
          labels(labels.begin(), labels.end()), dist_path(dist_path)
    {
    }

    // The list file, read up to the empty line that ends its groups: "" when
    // it gives the title and groups of a set, else the cause.
    std::string read_list(std::istream& list)
    {
        std::string line;
        imp_exp::read_line(list, line);
        std::string first_word = line.substr(0, line.find_first_of(" \t"));
        groups = my_atoi(first_word.c_str());
        if (!is_count(first_word) || groups < 1)
            return "Line 1 of the WinKesta list file, \"" + line
                   + "\", does not begin with the number of groups";
        std::size_t title_start = line.find_first_not_of(" \t", first_word.size());
        title = title_start == std::string::npos ? "" : line.substr(title_start);
        imp_exp::remove_double_quotes(title);
        return read_groups(list);
    }

    // The project of the set whose list was read; the distance file as
    // opened, with its label line. False, after the cause in the log, when a
    // population file refuses the set.
    bool write(my_string const& dist_name, std::string const& labels)
    {
        std::size_t matrix_size = imp_exp::words_of(labels).size();  // not 0: the labels were checked
        out << "[Profile]\n";
        text.quoted("\t Title=\"", title);
        out << "\t NbSamples=" << populations << "\n"
            << "\t GenotypicData=0\n"
            << "\t DataType=FREQUENCY\n"
            << "\t LocusSeparator=NONE\n\n\n"
            << "[Data]\n"
            << "\n\t\t[[DistanceMatrix]] \n"
            << "\t\t     MatrixName=\"Generic Distmat\"\n"
            << "\t\t     MatrixSize=" << matrix_size << "\n"
            << "\t\t     LabelPosition=LINE \n"
            << "\t\t     MatrixData=EXTERN \"" << dist_name << "\"\n"
            << "\n\t [[Samples]]\n";
        for (std::string const& entry : entries)
            if (entry != GROUP_END && !write_sample(entry))
                return false;
        write_structure();
        return true;
    }

private:
    imp_exp& translator;  // says a failed read, and keeps it for the translation
    std::ostream& out;
    ProjectText text;
    my_string const& prefix;
    my_string const& core_dir;
    std::vector<std::string>& inputs;   // the population files read are added
    std::string title;                 // of the list file
    int groups = 0;                    // as the list file's first line gives them
    int populations = 0;               // named by the list file
    std::vector<std::string> entries;  // population names and group-end markers
    std::unordered_set<std::string> labels;  // of the distance file
    std::string dist_path;

    // Each group line's names, then the marker that ends the group; the
    // cause for a group without population, no population at all, or other
    // groups than the first line gives; "" when there is none.
    std::string read_groups(std::istream& list)
    {
        std::string line;
        int found = 0;
        for (int number = 2; imp_exp::read_line(list, line) && !line.empty(); ++number) {
            int in_group = 0;  // names of the group being read
            bool empty_group = false;
            for (std::string const& word : imp_exp::words_of(line)) {
                bool ends = word == GROUP_END;
                empty_group = empty_group || (ends && in_group == 0);
                in_group = ends ? 0 : in_group + 1;
                populations += !ends;
                found += ends;
                entries.push_back(word);
            }
            // The end of the line ends a group too.
            if (empty_group || in_group == 0)
                return "Line " + std::to_string(number) + " of the WinKesta list file, \"" + line
                       + "\", holds a group without population";
            entries.push_back(GROUP_END);
            ++found;
        }
        if (populations == 0)
            return "The WinKesta list file names no population: its second line, the first "
                   "group's, is empty or missing";
        if (found != groups)
            return "The first line of the WinKesta list file gives " + std::to_string(groups)
                   + " groups, its group lines give " + std::to_string(found);
        return "";
    }

    // The sample of population `name` from its file, ended once read: a
    // failure of that file comes before any cause found in it. False, after
    // the cause in the log, when the set is refused.
    bool write_sample(std::string const& name)
    {
        my_string given = prefix + name.c_str() + ".pop";
        my_string file_name = given;
        InputFile file;
        if (!open_here_or_in_core(file, file_name, core_dir)) {
            if (!file.missing())
                return refuse_set("The population file " + std::string(file_name.str) + " "
                                  + file.refusal());
            *_ZOS_ << "\n\t\tTranslator is unable to open the population file " << given
                   << " of population " << name.c_str()
                   << ", in the working directory or the core directory" << std::endl;
            return false;
        }
        inputs.push_back(file_name.str);
        const std::string cause = read_sample(file, file_name.str, name);
        if (file.end())
            return translator.unable_to_read(file, "population file");
        if (!cause.empty())
            return refuse_set(cause);
        return true;
    }

    // The sample of the population file `path`, its records written as
    // read: "" when it was read, else the cause.
    std::string read_sample(std::istream& file, std::string const& path, std::string const& name)
    {
        std::string line;
        if (!imp_exp::read_line(file, line))
            return "The population file " + path + " is empty";
        std::vector<std::string> words = imp_exp::words_of(line);
        if (words.empty() || !is_count(words[0]))
            return "Line 1 of the population file " + path + ", \"" + line
                   + "\", does not begin with the sample size";
        int size = my_atoi(line.c_str());
        out << "# " << line << "\n";
        text.quoted("\t\t SampleName=\"", sample_name(name));
        out << "\t\t SampleSize=" << size << "\n"
            << "\t\t SampleData={\n";
        int haplotypes = 0;
        for (int number = 2; imp_exp::read_line(file, line); ++number) {
            words = imp_exp::words_of(line);
            if (!words.empty() && (words.size() != 2 || !is_frequency(words[1])))
                return "Line " + std::to_string(number) + " of the population file " + path
                       + ", \"" + line + "\", is not a haplotype's id and frequency";
            // A run finds each haplotype's distances by its label.
            if (!words.empty() && labels.count(words[0]) == 0)
                return "Line " + std::to_string(number) + " of the population file " + path
                       + " names the haplotype \"" + words[0]
                       + "\", which is not among the labels of the distance file " + dist_path;
            haplotypes += !words.empty();
            if (words.empty())
                out << line << '\n';
            else
                text.record(words[0], " ") << words[1] << '\n';
        }
        if (haplotypes == 0)
            return "The population file " + path + " holds no haplotype";
        out << "\n}\n\n";
        return "";
    }

    // A population's sample: the prefix and the population's name.
    std::string sample_name(std::string const& population) const
    {
        return std::string(prefix.str) + population;
    }

    void write_structure()
    {
        out << "     [[Structure]]\n"
            << "     \tStructureName=\"Generic structure\"\n"
            << "     \tNbGroups=" << groups << "\n"
            << "     \tIndividualLevel=0\n"
            << "\t\tGroup={\n";
        // The last entry closes the last group.
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
            if (entries[i] == GROUP_END)
                out << "}\n \t\tGroup={\n";
            else
                text.quoted("\"", sample_name(entries[i]));
        }
        out << "}\n\n";
    }
};

} // namespace

int imp_exp::read_win_kesta()
{
    my_string dist_name = dist_file_name;
    InputFile dist;
    if (!open_here_or_in_core(dist, dist_name, core_dir)) {
        if (dist.missing())
            return unable_to_open_input(dist_file_name, kDoesNotExist);
        refuse_set("The distance file " + std::string(dist_name.str) + " " + dist.refusal());
        return 0;
    }
    input_files.push_back(dist_name.str);
    std::string labels;
    std::string cause = read_distance_file(dist, dist_name.str, labels);
    if (dist.end())
        return unable_to_read(dist, "distance file");
    if (!cause.empty()) {
        refuse_set(cause);
        return 0;
    }
    InputFile list(input_name.str);
    if (!list.is_open())
        return unable_to_open_input(list);
    WinKestaReader reader(*this, *os, pop_file_prefix, core_dir, input_files, words_of(labels),
                          dist_name.str);
    cause = reader.read_list(list);
    if (list.end())
        return unable_to_read(list, "WinKesta list file");
    if (!cause.empty()) {
        refuse_set(cause);
        return 0;
    }
    return reader.write(dist_name, labels) ? 1 : 0;
}
