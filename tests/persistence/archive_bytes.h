// Test helper: the bytes of an archive built by hand, item by item, as the file format lays them
// out (little-endian). Expected files are written with it from the format's rules, never by the
// code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace persistence_test {

class archive_bytes {
  public:
    archive_bytes& u8(uint8_t v) {
        bytes_.push_back(static_cast<char>(v));
        return *this;
    }
    archive_bytes& i16(int16_t v) { return put(&v, 2); }
    archive_bytes& i32(int32_t v) { return put(&v, 4); }
    archive_bytes& u32(uint32_t v) { return put(&v, 4); }
    archive_bytes& f32(float v) { return put(&v, 4); }
    archive_bytes& text(const std::string& s) {
        bytes_ += s;
        return *this;
    }

    // The 35-byte header of library version 3.
    archive_bytes& header() {
        u32(22).text("serialization::archive");
        return u8(3).u8(4).u8(4).u8(4).u8(8).i32(1);
    }
    // The class information written before the first object of a class.
    archive_bytes& class_info(bool tracked) { return u8(tracked ? 1 : 0).u8(0); }
    // A pointer whose class appears for the first time: class id, class information, object id.
    archive_bytes& new_class_pointer(int16_t class_id, uint32_t object_id) {
        return i16(class_id).class_info(true).u32(object_id);
    }
    // A pointer to a new object of a class already seen.
    archive_bytes& new_object_pointer(int16_t class_id, uint32_t object_id) {
        return i16(class_id).u32(object_id);
    }
    archive_bytes& null_pointer() { return i16(-1); }
    // An empty cell value {0, FLT_MIN}.
    archive_bytes& empty_value() { return u32(0).u32(0x00800000u); }

    const std::string& str() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    archive_bytes& put(const void* v, std::size_t n) {
        bytes_.append(static_cast<const char*>(v), n);
        return *this;
    }
    std::string bytes_;
};

}  // namespace persistence_test
