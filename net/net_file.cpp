// The net's file: the default names of the net classes, saving through a temporary file, loading
// with the checks of the net file's reader, and the four archive operations over the net's roots.
#include "net/net_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <system_error>

#include "net/net_object.h"
#include "persistence/net_archive.h"
#include "persistence/net_file_passes.h"
#include "runtime/my_flexi_semaphore.h"
#include "runtime/my_log.h"

namespace ai {

namespace {

// The number that every net file name carries after the settings, and the names' extension.
constexpr int net_file_name_number = 4;
constexpr char net_file_extension[] = ".dat";
// The log to which a failed save is appended.
constexpr char save_failure_log[] = "syslog.log";

// A name formed with a string stream, integers in plain decimal.
class name_stream : public std::ostringstream {
  public:
    // Uses the classic locale, so integers are written in plain decimal whatever the global locale
    // is; with a grouping locale a parameter of 1000 would otherwise come out as "1,000" and
    // change the file name.
    name_stream() { imbue(std::locale::classic()); }
};

// Copies at most net_file_name_capacity - 1 characters and always ends with a terminator, so the
// buffer must hold net_file_name_capacity chars; a longer name is cut short.
void copy_name(const std::string& name, char* buffer) {
    const std::size_t length = std::min<std::size_t>(name.size(), net_file_name_capacity - 1);
    name.copy(buffer, length);
    buffer[length] = '\0';
}

// Whether the named file exists and holds at least one byte (without throwing).
bool file_has_content(const std::string& name) {
    // Uses the error_code overloads, so nothing throws; an error in either query counts as no
    // content, and an existing empty file also gives false, which makes load_net build the empty
    // net instead of reading.
    std::error_code error;
    const std::filesystem::path path(name);
    if (!std::filesystem::exists(path, error) || error) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

// The message goes both to standard output and to the end of syslog.log.
void report_save_failure(const std::string& name, const std::string& reason) {
    const std::string text = "ERROR: the net could not be saved to " + name + ": " + reason;
    std::cout << text << '\n' << std::flush;
    myLog::appendEntry(save_failure_log, text + "\n");
}

}  // namespace

// Writes into name + replacing_file_ending and only then renames it over name, so the named file
// is touched only by the final rename. Returns an empty string on success, otherwise the reason.
// Only exceptions derived from std::exception that the writer throws are caught and turned into
// the reason.
std::string write_file_replacing(const std::string& name,
                                 const std::function<void(std::ostream&)>& write) {
    const std::string temporary = name + replacing_file_ending;
    std::string reason;
    {
        std::ofstream stream(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!stream.is_open()) {
            const int error = errno;
            return "the file " + temporary + " cannot be opened: " +
                   std::error_code(error, std::generic_category()).message();
        }
        try {
            write(stream);
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // The flush is skipped once the writer has failed, since the partial output is thrown away
        // anyway.
        if (reason.empty()) {
            stream.flush();
        }
        stream.close();
        // Checked after close, so a failure that shows up only when buffered bytes reach the file
        // (in the writer, the flush or the close) also counts as a failed write.
        if (reason.empty() && !stream) {
            reason = "the file " + temporary + " could not be written to the end";
        }
    }
    if (reason.empty()) {
        std::error_code error;
        std::filesystem::rename(temporary, name, error);
        if (error) {
            reason = "the file " + temporary + " cannot replace it: " + error.message();
        }
    }
    // On any failure the temporary is removed; a failed removal is ignored, so the reason returned
    // stays the first one.
    if (!reason.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return reason;
}

// --- names ---

template <class PC>
void quinde_1_net_ct<PC>::net_file_name(char* buffer) const {
    name_stream name;
    // The base name is "net_" followed by 4, the suffix and ".dat".
    name << "net_" << net_file_name_number << net_file_suffix << net_file_extension;
    copy_name(name.str(), buffer);
}

// Goes through net_file_name and returns the buffer's text up to its terminator.
template <class PC>
std::string quinde_1_net_ct<PC>::default_file_name() const {
    char buffer[net_file_name_capacity];
    this->net_file_name(buffer);
    return buffer;
}

template <class PC>
void quinde_1_with_echolines_ct<PC>::net_file_name(char* buffer) const {
    // With parameters 3 and 5 the name is "net_c_3_5_4" followed by the suffix and ".dat".
    name_stream name;
    name << "net_c_" << this->parameters[0] << "_" << this->parameters[1] << "_"
         << net_file_name_number << net_file_suffix << net_file_extension;
    copy_name(name.str(), buffer);
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::net_file_name(char* buffer) const {
    name_stream name;
    name << "net_o_" << this->parameters[0] << "_" << this->parameters[1] << "_"
         << net_file_name_number << net_file_suffix << net_file_extension;
    copy_name(name.str(), buffer);
}

// --- the archive and its two passes ---

template <class PC>
void quinde_1_net_ct<PC>::save_to_archive(std::ostream& stream) {
    // Roots are written before contents; load_from_archive reads them back in this same order.
    persistence::net_file_writer file(stream);
    this->save_roots(file.archive(), -1);
    this->save_contents(file.archive(), -1);
}

template <class PC>
bool quinde_1_net_ct<PC>::load_from_archive(std::istream& stream) {
    // The net lock is held for the whole load, and the current pipelines are freed before anything
    // is read. The roots are installed only from the reader's commit, so a throw anywhere returns
    // false and leaves no root installed.
    myFlexiSemaphoreLock net_lock;
    this->free_pipelines();
    try {
        persistence::net_file_reader file(stream);
        this->load_roots(file.archive(), -1);
        this->load_contents(file.archive(), -1);
        const net_roots loaded = file.commit();
        inputs_pipeline = loaded.inputs;
        outputs_pipeline = loaded.outputs;
        assoc_cells_pipeline = loaded.assoc_cells;
        operants_pipeline = loaded.operants;
        return true;
    } catch (const std::exception&) {
        // The reader released everything the load created; no root was installed.
        return false;
    }
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::save_roots(persistence::net_oarchive& archive,
                                                       int /*version*/) {
    // Saves the global roots, not this object's pipeline members; the version argument is ignored
    // here, as it is in the other three archive operations.
    persistence::save_net_roots(archive, global_net_roots());
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::load_roots(persistence::net_iarchive& archive,
                                                       int /*version*/) {
    persistence::load_net_roots(archive);
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::save_contents(persistence::net_oarchive& archive,
                                                          int /*version*/) {
    persistence::save_net_contents(archive, global_net_roots());
}

template <class PC>
void operant_quinde1_with_echolines_ct<PC>::load_contents(persistence::net_iarchive& archive,
                                                          int /*version*/) {
    persistence::load_net_contents(archive);
}

// --- saving and loading a file ---

template <class PC>
bool operant_quinde1_with_echolines_ct<PC>::save_net(const char* name) {
    // A null name means the default file name.
    const std::string file = name != nullptr ? std::string(name) : this->default_file_name();
    const std::string reason =
        write_file_replacing(file, [this](std::ostream& stream) { this->save_to_archive(stream); });
    // A failed save is reported and the result is false; on success nothing is printed.
    if (!reason.empty()) {
        report_save_failure(file, reason);
    }
    return reason.empty();
}

template <class PC>
bool operant_quinde1_with_echolines_ct<PC>::load_net(const char* name) {
    const std::string file = name != nullptr ? std::string(name) : this->default_file_name();
    myFlexiSemaphoreLock net_lock;
    // The old pipelines are freed first. A missing or empty file, a stream that cannot be opened
    // or a failed read all end with build_pipelines, so after the call the net holds either the
    // loaded roots or a new empty net.
    this->free_pipelines();
    bool loaded = false;
    if (file_has_content(file)) {
        std::ifstream stream(file, std::ios::in | std::ios::binary);
        if (stream.is_open()) {
            loaded = this->load_from_archive(stream);
        }
    }
    if (!loaded) {
        // No root exists after a failed load: build the empty net.
        this->build_pipelines();
    }
    return loaded;
}

template <class PC>
bool operant_quinde1_with_echolines_ct<PC>::load_net_and_clear(const char* name, bool clear) {
    const bool loaded = load_net(name);
    // The cell states are cleared whether or not the load succeeded, so also on a newly built
    // empty net.
    if (clear) {
        this->clear_cell_states();
    }
    return loaded;
}

// Explicit instantiations: these members are compiled here only for pipelines::net_collection, the
// one PC that callers can link against.
template void quinde_1_net_ct<pipelines::net_collection>::net_file_name(char*) const;
template std::string quinde_1_net_ct<pipelines::net_collection>::default_file_name() const;
template void quinde_1_net_ct<pipelines::net_collection>::save_to_archive(std::ostream&);
template bool quinde_1_net_ct<pipelines::net_collection>::load_from_archive(std::istream&);
template void quinde_1_with_echolines_ct<pipelines::net_collection>::net_file_name(char*) const;
template void operant_quinde1_with_echolines_ct<pipelines::net_collection>::net_file_name(
    char*) const;
template void operant_quinde1_with_echolines_ct<pipelines::net_collection>::save_roots(
    persistence::net_oarchive&, int);
template void operant_quinde1_with_echolines_ct<pipelines::net_collection>::load_roots(
    persistence::net_iarchive&, int);
template void operant_quinde1_with_echolines_ct<pipelines::net_collection>::save_contents(
    persistence::net_oarchive&, int);
template void operant_quinde1_with_echolines_ct<pipelines::net_collection>::load_contents(
    persistence::net_iarchive&, int);
template bool operant_quinde1_with_echolines_ct<pipelines::net_collection>::save_net(const char*);
template bool operant_quinde1_with_echolines_ct<pipelines::net_collection>::load_net(const char*);
template bool operant_quinde1_with_echolines_ct<pipelines::net_collection>::load_net_and_clear(
    const char*, bool);

}  // namespace ai
