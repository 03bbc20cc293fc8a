/*
 * Keeps a cached value's tag and its variant payload in step. The setters empty a value of another
 * kind and put in the matching alternative before they fill it, and the readers test the tag
 * first, since std::get throws on the wrong alternative.
 */
#include "provider/core/session_value.h"

#include "provider/core/process_state.h"

CSessionValue& CSessionValue::operator=(const CSessionValue& other) {
    // Without this, assigning a byte array to itself would give vector::assign a range of its own
    // elements, which it does not allow.
    if (this == &other)
        return *this;
    switch (other.tag_) {
    case Text:
        SetString(std::get<CStr>(other.payload_).c_str());
        break;
    case Bytes: {
        const auto& bytes = std::get<std::vector<uint8_t>>(other.payload_);
        SetBytes(bytes.data(), bytes.data() + bytes.size());
        break;
    }
    // Empty and flag values have no setter call to go through, so tag and payload are copied
    // together.
    default:
        Clear();
        tag_ = other.tag_;
        payload_ = other.payload_;
        break;
    }
    return *this;
}

const CStr& CSessionValue::AsString() const {
    if (tag_ == Text)
        return std::get<CStr>(payload_);
    return EmptySessionText;
}

uint8_t CSessionValue::AsBoolForTesting() const {
    return tag_ == Flag ? std::get<uint8_t>(payload_) : 0;
}

const std::vector<uint8_t>& CSessionValue::AsBytesForTesting() const {
    static const std::vector<uint8_t> kNone;
    return tag_ == Bytes ? std::get<std::vector<uint8_t>>(payload_) : kNone;
}

void CSessionValue::Clear() {
    tag_ = Empty;
    payload_ = std::monostate{};
}

void CSessionValue::SetBool(uint8_t flag) {
    if (tag_ != Flag)
        Clear();
    tag_ = Flag;
    payload_ = flag;
}

void CSessionValue::SetString(const char* text) {
    if (tag_ != Text) {
        Clear();
        payload_ = CStr();
    }
    tag_ = Text;
    std::get<CStr>(payload_) = text;
}

void CSessionValue::SetBytes(const uint8_t* first, const uint8_t* last) {
    if (tag_ != Bytes) {
        Clear();
        payload_ = std::vector<uint8_t>();
    }
    tag_ = Bytes;
    auto& bytes = std::get<std::vector<uint8_t>>(payload_);
    // A null or reversed range gives an empty array that is still tagged Bytes. Copying an empty
    // array may come here too, as its data() can be null.
    if (first == nullptr || last == nullptr || last < first)
        bytes.clear();
    else
        bytes.assign(first, last);
}
