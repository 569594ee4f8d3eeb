// The archive pair of the net file: a writer and a reader of the archive library's binary format
// at library version 3, built on the library's own binary archive templates; and net_file_writer
// and net_file_reader, through which every save and every load of a net file opens its archive.
//
// The file opens with 35 bytes that the writer writes and the reader checks itself (the library's
// own header code is never run): the signature length 22 as a uint32, "serialization::archive",
// the library version 3, the sizes 4, 4, 4 and 8 of int, long, float and double, and the int32 1
// that tells the byte order. The sizes are constants of the format, never those of this platform.
// After the header the writer writes the version-3 widths where the library's current ones differ:
// a class version is one byte, a collection or array count four bytes, an item version nothing, a
// string length four bytes. The reader sets library version 3, so that the library's own
// compatibility code reads the rest.
//
// The reader never trusts the file. The serialize bodies announce, before every object and every
// pointer they hand to the library, what the file must hold there (net_iarchive::expect_object,
// net_iarchive::expect_pointer); the reader keeps its own account of the class ids and object ids
// the library hands out, and refuses, before the library acts on it, a class id other than that
// of the announced class, class information that differs from the class's own, a reference to an
// object of another class, a new object where only a reference may stand and a reference where a
// new object must stand. Every object that the load creates through a pointer belongs to the
// reader until commit_load hands the loaded net over; a reader destroyed before that releases
// them all, so a failed load leaves nothing behind whatever the file held.
//
// Thread safety: one archive serves one save or one load on one thread.
#pragma once

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/binary_oarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/records/net_roots.h"

namespace persistence {

// --- the header ---

inline constexpr std::size_t net_file_header_size = 35;
inline constexpr char net_file_signature[] = "serialization::archive";
inline constexpr uint8_t net_file_library_version = 3;

// The 35 bytes that open every file of the net's archives.
std::array<unsigned char, net_file_header_size> net_file_header();

// What the reader refuses in a file (besides the library's own archive errors).
class net_file_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What may stand where the file holds a pointer.
enum class link_role {
    new_or_null,        // an object the pointer owns: never a reference
    reference_or_null,  // an object the archive already holds: never a new one
    new_or_reference,   // either (an owning-list pointer of a pointer segment)
    null_only,          // nothing at all
};

// Whether the objects of a class carry object ids: true exactly for the classes that some pointer
// of the net file points to. Specialised beside the serialize bodies.
template <class T>
inline constexpr bool archived_through_pointer = false;

namespace detail {

// A small number for every class the reader has been told about, handed out on first use.
int next_type_slot();

template <class T>
int type_slot() {
    static const int slot = next_type_slot();
    return slot;
}

}  // namespace detail

// --- the writer ---

class net_oarchive
    : public boost::archive::binary_oarchive_impl<net_oarchive, std::ostream::char_type,
                                                  std::ostream::traits_type> {
    using impl = boost::archive::binary_oarchive_impl<net_oarchive, std::ostream::char_type,
                                                      std::ostream::traits_type>;
    friend class boost::archive::detail::interface_oarchive<net_oarchive>;
    friend class boost::archive::basic_binary_oarchive<net_oarchive>;
    friend class boost::archive::basic_binary_oprimitive<net_oarchive, std::ostream::char_type,
                                                         std::ostream::traits_type>;
    friend class boost::archive::save_access;

  public:
    // Writes the header to the stream. A stream that fails shows as an archive error (the
    // library's "stream error") on the write that meets it.
    explicit net_oarchive(std::ostream& os);

    net_oarchive(const net_oarchive&) = delete;
    net_oarchive& operator=(const net_oarchive&) = delete;

  private:
    template <class T>
    void save_override(T& t) {
        impl::save_override(t);
    }
    void save_override(const boost::archive::version_type& t);
    void save_override(const boost::serialization::collection_size_type& t);
    void save_override(const boost::serialization::item_version_type& t);

    using impl::save;
    void save(const std::string& s);
};

// --- the reader ---

class net_iarchive
    : public boost::archive::binary_iarchive_impl<net_iarchive, std::istream::char_type,
                                                  std::istream::traits_type> {
    using impl = boost::archive::binary_iarchive_impl<net_iarchive, std::istream::char_type,
                                                      std::istream::traits_type>;
    friend class boost::archive::detail::interface_iarchive<net_iarchive>;
    friend class boost::archive::basic_binary_iarchive<net_iarchive>;
    friend class boost::archive::basic_binary_iprimitive<net_iarchive, std::istream::char_type,
                                                         std::istream::traits_type>;
    friend class boost::archive::load_access;

  public:
    // Reads and checks the header; throws net_file_error when the 35 bytes differ from this
    // format's, and the library's stream error when the stream ends before them.
    explicit net_iarchive(std::istream& is);
    // Releases every object the load created and commit_load did not hand over.
    ~net_iarchive();

    net_iarchive(const net_iarchive&) = delete;
    net_iarchive& operator=(const net_iarchive&) = delete;

    // --- what the file must hold next ---

    // An object of class T follows (a member, an element, a base object).
    template <class T>
    void expect_object() {
        expect(register_class<T>(), archived_through_pointer<T>, expected::object);
    }

    // A pointer to class T follows, in the given role.
    template <class T>
    void expect_pointer(link_role role) {
        expect(register_class<T>(), archived_through_pointer<T>, pointer_expectation(role));
    }

    // Throws net_file_error with the reason unless the condition holds.
    static void require(bool condition, const char* reason) {
        if (!condition) {
            throw net_file_error(reason);
        }
    }

    // --- the items of a chain ---

    // The list header whose chain loads next holds `count` items; the chain may not exceed it.
    void begin_chain(int32_t count);
    // The chain of the innermost header is complete.
    void end_chain();
    // One item of the innermost chain is being created; throws when the chain exceeds its
    // header's count.
    void enter_item();

    // While set, a list header's head is a reference to an item the file already holds (the
    // extra pointer-list object that an owning-list pointer carries).
    bool headers_refer_to_items() const { return header_reference_depth_ > 0; }
    void begin_referring_header() { ++header_reference_depth_; }
    void end_referring_header() { --header_reference_depth_; }

    // --- the cell element being loaded ---

    // The input or operant cell element whose body is loading, null outside one: the pointer
    // lists of its futureline elements may name it as their owner.
    const void* loading_cell_element() const { return loading_cell_element_; }
    // Makes the element the one being loaded and returns the one it replaces.
    const void* exchange_loading_cell_element(const void* element) {
        const void* replaced = loading_cell_element_;
        loading_cell_element_ = element;
        return replaced;
    }

    // --- objects created by the load ---

    // Constructs a new object of class T in the block that the library allocated for it and takes
    // it into the reader's care. When that fails the block is released and the error thrown.
    template <class T>
    void adopt_new(T* block) {
        try {
            if (created_.size() == created_.capacity()) {
                created_.reserve(created_.empty() ? 64 : 2 * created_.size());
            }
            ::new (static_cast<void*>(block)) T();
        } catch (...) {
            ::operator delete(static_cast<void*>(block));
            throw;
        }
        created_.push_back(created_object{block, &destroy_created<T>});  // room was made above
    }

    // The object will be released when the load is committed, not handed over.
    void release_on_commit(void* object) { released_on_commit_.push_back(object); }

    // The roots that the roots pass creates, the reader's until commit_load.
    ai::net_roots& loaded_roots() { return loaded_roots_; }

    // Hands the loaded roots, with every object created inside them, over to the caller, and
    // releases the objects marked to be released on commit. REQUIRES: both passes loaded and
    // every check passed.
    ai::net_roots commit_load();

  private:
    enum class expected { object, pointer_new, pointer_reference, pointer_any, pointer_null };

    struct created_object {
        void* address;
        void (*destroy)(void*);
    };

    template <class T>
    static void destroy_created(void* object) {
        static_cast<T*>(object)->~T();
        ::operator delete(object);
    }

    static expected pointer_expectation(link_role role);

    template <class T>
    int16_t register_class() {
        return class_id_of_slot(detail::type_slot<T>());
    }
    int16_t class_id_of_slot(int slot);
    void expect(int16_t class_id, bool tracked, expected what);

    template <class T>
    void load_override(T& t) {
        impl::load_override(t);
    }
    void load_override(boost::archive::class_id_type& t);
    void load_override(boost::archive::object_id_type& t);
    void load_override(boost::archive::tracking_type& t);
    void load_override(boost::archive::version_type& t);

    // The class the file must name next, and how.
    int16_t expected_class_ = -1;
    bool expected_tracked_ = false;
    expected expected_ = expected::object;

    // Class id by type slot (-1: not yet seen), in the order the library hands them out.
    std::vector<int16_t> class_ids_;
    int16_t class_count_ = 0;
    // The class of every tracked object, by object id.
    std::vector<int16_t> object_classes_;
    // The items each open chain may still create, innermost last.
    std::vector<int32_t> chain_budgets_;
    int header_reference_depth_ = 0;
    const void* loading_cell_element_ = nullptr;

    std::vector<created_object> created_;
    std::vector<void*> released_on_commit_;
    ai::net_roots loaded_roots_;
};

// One save of a net file: the archive on the stream, its header written (the archive's error
// thrown when the stream fails). When the writer ends, however it ends (also when the archive
// could not be made), the thread's pool_hint and free_check_bits are 0.
class net_file_writer {
  public:
    explicit net_file_writer(std::ostream& os) : archive_(os) {}
    net_file_writer(const net_file_writer&) = delete;
    net_file_writer& operator=(const net_file_writer&) = delete;

    net_oarchive& archive() { return archive_; }

  private:
    struct hints_scope {
        hints_scope() = default;
        ~hints_scope();
        hints_scope(const hints_scope&) = delete;
        hints_scope& operator=(const hints_scope&) = delete;
    };

    hints_scope hints_;
    net_oarchive archive_;
};

// One load of a net file: the archive on the stream, its header checked (refused by throwing, the
// hints untouched), then every allocation of the thread 16-byte aligned while the reader lives, as
// the SSE vectors of the loaded items need. When the reader ends, however it ends, alignment and
// keep_alignment are as they were, pool_hint and free_check_bits 0, and every object the load
// created and commit did not hand over is released.
class net_file_reader {
  public:
    explicit net_file_reader(std::istream& is) : archive_(is) {}
    net_file_reader(const net_file_reader&) = delete;
    net_file_reader& operator=(const net_file_reader&) = delete;

    net_iarchive& archive() { return archive_; }

    // Hands the loaded roots over to the caller (net_iarchive::commit_load). REQUIRES: both passes
    // loaded.
    ai::net_roots commit() { return archive_.commit_load(); }

  private:
    struct hints_scope {
        hints_scope();
        ~hints_scope();
        hints_scope(const hints_scope&) = delete;
        hints_scope& operator=(const hints_scope&) = delete;

        uint32_t alignment;
        uint8_t keep_alignment;
    };

    net_iarchive archive_;
    hints_scope hints_;
};

}  // namespace persistence

BOOST_SERIALIZATION_REGISTER_ARCHIVE(persistence::net_oarchive)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(persistence::net_iarchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(persistence::net_oarchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(persistence::net_iarchive)

namespace boost::serialization {

// Every object that a load creates through a pointer is taken into the reader's care before it
// is loaded, so that a load that fails anywhere releases it.
template <class T>
void load_construct_data(persistence::net_iarchive& ar, T* block, const unsigned int /*version*/) {
    ar.adopt_new(block);
}

}  // namespace boost::serialization
