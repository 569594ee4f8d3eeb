// The net file's archive pair: the header, the version-3 widths of the writer, and the reader's
// account of classes, objects, chains and created objects. The library's archive templates are
// instantiated here for the two archives.
#include "persistence/net_archive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_binary_oarchive.ipp>
#include <boost/archive/impl/basic_binary_oprimitive.ipp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "runtime/allocation_hints.h"

namespace boost::archive {
// Explicit instantiations of the library's archive templates for both archives, so the definitions
// included from the .ipp files are compiled here for net_oarchive and net_iarchive.
template class detail::archive_serializer_map<persistence::net_oarchive>;
template class detail::archive_serializer_map<persistence::net_iarchive>;
template class basic_binary_oprimitive<persistence::net_oarchive, std::ostream::char_type,
                                       std::ostream::traits_type>;
template class basic_binary_iprimitive<persistence::net_iarchive, std::istream::char_type,
                                       std::istream::traits_type>;
template class basic_binary_oarchive<persistence::net_oarchive>;
template class basic_binary_iarchive<persistence::net_iarchive>;
template class binary_oarchive_impl<persistence::net_oarchive, std::ostream::char_type,
                                    std::ostream::traits_type>;
template class binary_iarchive_impl<persistence::net_iarchive, std::istream::char_type,
                                    std::istream::traits_type>;
}  // namespace boost::archive

namespace persistence {

namespace {

// The header's fields after the signature: the library version, then the sizes of int, long,
// float and double that the format was written with, then the byte-order word.
constexpr uint8_t header_int_size = 4;
constexpr uint8_t header_long_size = 4;
constexpr uint8_t header_float_size = 4;
constexpr uint8_t header_double_size = 8;
// put_le32 writes this word as the bytes 1, 0, 0, 0. The reader compares the whole header byte for
// byte, so any other byte-order word is refused.
constexpr int32_t header_byte_order_word = 1;

// The library's header code is never run: the archives write and check the 35 bytes themselves,
// and keep the stream's locale as it is.
constexpr unsigned int archive_flags = boost::archive::no_header | boost::archive::no_codecvt;

// Shared by every thread and every archive. Each class takes one value through the function-local
// static in type_slot<T>, and fetch_add keeps the values distinct. Relaxed order is enough because
// only uniqueness is needed.
std::atomic<int> type_slots{0};

// The alignment of every object a load creates, which its items' SSE vectors need.
constexpr uint32_t loading_alignment = 16;

// Least significant byte first, whatever the platform's byte order: 22 becomes 22, 0, 0, 0.
void put_le32(unsigned char* at, uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        at[k] = static_cast<unsigned char>(value >> (8 * k));
    }
}

}  // namespace

// Layout: bytes 0..3 hold the signature length, 4..25 the signature without its terminating NUL,
// 26 the library version, 27..30 the four sizes, and 31..34 the byte-order word. That gives 4 + 22
// + 9 = 35.
std::array<unsigned char, net_file_header_size> net_file_header() {
    std::array<unsigned char, net_file_header_size> header{};
    constexpr uint32_t signature_length = sizeof net_file_signature - 1;
    // Changing the signature or the header size without the other stops the build.
    static_assert(signature_length == 22 && net_file_header_size == 4 + signature_length + 9);
    put_le32(header.data(), signature_length);
    std::memcpy(header.data() + 4, net_file_signature, signature_length);
    unsigned char* at = header.data() + 4 + signature_length;
    at[0] = net_file_library_version;
    at[1] = header_int_size;
    at[2] = header_long_size;
    at[3] = header_float_size;
    at[4] = header_double_size;
    put_le32(at + 5, static_cast<uint32_t>(header_byte_order_word));
    return header;
}

namespace detail {

// Slots are process-wide, so a reader's class_ids_ can have gaps for classes it never registers.
// class_id_of_slot fills those gaps with -1.
int next_type_slot() {
    return type_slots.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

// --- the writer ---

net_oarchive::net_oarchive(std::ostream& os) : impl(os, archive_flags) {
    // Written by hand because archive_flags includes no_header.
    const auto header = net_file_header();
    save_binary(header.data(), header.size());
}

// A class version is a single byte in version 3. A value above 255 throws instead of being
// truncated.
void net_oarchive::save_override(const boost::archive::version_type& t) {
    const uint32_t version = t;
    if (version > std::numeric_limits<uint8_t>::max()) {
        throw boost::archive::archive_exception(
            boost::archive::archive_exception::unsupported_class_version);
    }
    save(static_cast<uint8_t>(version));
}

// Counts above the uint32 range throw instead of wrapping.
void net_oarchive::save_override(const boost::serialization::collection_size_type& t) {
    const std::size_t count = t;
    if (count > std::numeric_limits<uint32_t>::max()) {
        throw boost::archive::archive_exception(
            boost::archive::archive_exception::array_size_too_short);
    }
    save(static_cast<uint32_t>(count));
}

void net_oarchive::save_override(const boost::serialization::item_version_type& /*t*/) {
    // Library version 3 writes no item versions.
}

// A uint32 length, then the raw bytes with no terminator.
void net_oarchive::save(const std::string& s) {
    if (s.size() > std::numeric_limits<uint32_t>::max()) {
        throw boost::archive::archive_exception(
            boost::archive::archive_exception::output_stream_error);
    }
    save(static_cast<uint32_t>(s.size()));
    save_binary(s.data(), s.size());
}

// --- the reader ---

net_iarchive::net_iarchive(std::istream& is) : impl(is, archive_flags) {
    // The header is compared with a freshly built one, so any differing byte among the 35 is
    // refused.
    std::array<unsigned char, net_file_header_size> header{};
    load_binary(header.data(), header.size());
    require(header == net_file_header(), "the file does not begin with the net file header");
    // From here on the library's compatibility code reads the narrower version-3 widths.
    set_library_version(boost::serialization::library_version_type(net_file_library_version));
}

// created_ is in creation order. After commit_load it is empty, so nothing handed over is released
// here.
net_iarchive::~net_iarchive() {
    // The newest objects first: an object is never released before one created inside it.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
        it->destroy(it->address);
    }
}

// null_only breaks to the final return, and so does any value outside the enumerators.
net_iarchive::expected net_iarchive::pointer_expectation(link_role role) {
    switch (role) {
        case link_role::new_or_null:
            return expected::pointer_new;
        case link_role::reference_or_null:
            return expected::pointer_reference;
        case link_role::new_or_reference:
            return expected::pointer_any;
        case link_role::null_only:
            break;
    }
    return expected::pointer_null;
}

// Ids are handed out in first-registration order. If A is registered first and B next, A gets 0
// and B gets 1, and A registered again keeps 0. int16 limits a reader to 32767 classes.
int16_t net_iarchive::class_id_of_slot(int slot) {
    if (static_cast<std::size_t>(slot) >= class_ids_.size()) {
        class_ids_.resize(static_cast<std::size_t>(slot) + 1, -1);
    }
    int16_t& id = class_ids_[static_cast<std::size_t>(slot)];
    if (id < 0) {
        require(class_count_ < std::numeric_limits<int16_t>::max(), "too many classes");
        id = class_count_++;
    }
    return id;
}

// This only records the announcement. The load_override calls that follow check what the file
// holds against it.
void net_iarchive::expect(int16_t class_id, bool tracked, expected what) {
    expected_class_ = class_id;
    expected_tracked_ = tracked;
    expected_ = what;
}

// Where an object is expected, any class id is refused. A non-null id must match the announced
// class and is refused under null_only.
void net_iarchive::load_override(boost::archive::class_id_type& t) {
    impl::load_override(t);
    const int16_t id = t;
    require(expected_ != expected::object, "a class id where an object was expected");
    if (id == -1) {
        return;  // a null pointer
    }
    require(expected_ != expected::pointer_null, "a pointer where only null may stand");
    require(id == expected_class_, "a pointer names another class than its own");
}

// The byte is read here rather than by the library. It must be 0 or 1 and must match
// archived_through_pointer of the announced class.
void net_iarchive::load_override(boost::archive::tracking_type& t) {
    uint8_t byte = 0;
    load_binary(&byte, 1);
    require(byte <= 1, "a tracking flag that is neither 0 nor 1");
    require((byte == 1) == expected_tracked_, "class information with the wrong tracking");
    t = boost::archive::tracking_type(byte == 1);
}

// Only class version 0 is accepted.
void net_iarchive::load_override(boost::archive::version_type& t) {
    impl::load_override(t);
    require(static_cast<uint32_t>(t) == 0, "a class version other than 0");
}

// Object ids must arrive in sequence. With ids 0..2 known, id 3 is a new object whose class is
// recorded, ids 0..2 are references, and 4 or more is refused. Under expected::object, only a new
// object passes.
void net_iarchive::load_override(boost::archive::object_id_type& t) {
    impl::load_override(t);
    const uint32_t id = t;
    const std::size_t known = object_classes_.size();
    require(expected_tracked_, "an object id for a class without object ids");
    if (id == known) {
        require(expected_ != expected::pointer_reference,
                "a new object where only a reference may stand");
        object_classes_.push_back(expected_class_);
        return;
    }
    require(id < known, "an object id out of sequence");
    require(expected_ == expected::pointer_reference || expected_ == expected::pointer_any,
            "a reference where a new object must stand");
    require(object_classes_[id] == expected_class_, "a reference to an object of another class");
}

// Chains nest, and the innermost budget is the last one pushed.
void net_iarchive::begin_chain(int32_t count) {
    chain_budgets_.push_back(count);
}

void net_iarchive::end_chain() {
    chain_budgets_.pop_back();
}

// With a count of 2, the third item throws. An item outside any chain also throws.
void net_iarchive::enter_item() {
    require(!chain_budgets_.empty() && chain_budgets_.back() > 0,
            "a chain holds more items than its header counts");
    --chain_budgets_.back();
}

// Sorted so that binary_search can find the marked addresses. The swap empties created_, so the
// destructor releases nothing that is handed over. Each created object is visited once, so an
// address marked twice is still destroyed once.
ai::net_roots net_iarchive::commit_load() {
    std::sort(released_on_commit_.begin(), released_on_commit_.end());
    std::vector<created_object> created;
    created.swap(created_);
    for (const created_object& object : created) {
        if (std::binary_search(released_on_commit_.begin(), released_on_commit_.end(),
                               object.address)) {
            object.destroy(object.address);
        }
    }
    released_on_commit_.clear();
    const ai::net_roots roots = loaded_roots_;
    // Reset so the reader no longer holds the roots it returned.
    loaded_roots_ = ai::net_roots{};
    return roots;
}

// --- one save, one load ---

net_file_writer::hints_scope::~hints_scope() {
    // In net_file_writer, hints_ is declared before archive_, so it is built first and destroyed
    // last. Its destructor therefore also runs when the archive's constructor throws on the header
    // write.
    thread_allocation_hints.pool_hint = 0;
    thread_allocation_hints.free_check_bits = 0;
}

// In net_file_reader, hints_ follows archive_, so the hints change only after the header check
// succeeds. It is destroyed before archive_, so the hints are restored before the archive releases
// its created objects.
net_file_reader::hints_scope::hints_scope()
    : alignment(thread_allocation_hints.alignment),
      keep_alignment(thread_allocation_hints.keep_alignment) {
    thread_allocation_hints.alignment = loading_alignment;
    thread_allocation_hints.keep_alignment = 1;
}

net_file_reader::hints_scope::~hints_scope() {
    allocation_hints& hints = thread_allocation_hints;
    hints.keep_alignment = keep_alignment;
    hints.alignment = alignment;
    // The saved fields are restored, but pool_hint and free_check_bits are set to 0 rather than to
    // their earlier values.
    hints.pool_hint = 0;
    hints.free_check_bits = 0;
}

}  // namespace persistence
