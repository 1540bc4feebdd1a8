// Feeds arbitrary bytes to the check of an image tar's members and holds its reading against a
// second one written apart from it, the way the box's tar reads headers: a tar the check reads
// to its end gives both the same members, a refused one stops at a member both read alike, and
// every member of a tar the check lets through lands inside the image folder under either reading.
#include "multiboot/tar_members.h"

#include <QBuffer>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Member {
    char kind;
    std::string name, target;
    bool operator==(const Member&) const = default;
};

std::string cString(const char* at, size_t most)
{
    return std::string(at, strnlen(at, most));
}

// A number field as the box's tar takes it: octal after blanks up to a blank or NUL, or base-256.
std::optional<uint64_t> number(const char* at, size_t length)
{
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    if (u[0] & 0x80) {
        if (u[0] != 0x80)
            return std::nullopt;
        uint64_t v = 0;
        for (size_t i = 1; i < length; ++i) {
            if (v >> 55)
                return std::nullopt;
            v = v << 8 | u[i];
        }
        return v;
    }
    const size_t end = strnlen(at, length);
    size_t i = 0;
    while (i < end && std::isspace(static_cast<unsigned char>(at[i])))
        ++i;
    uint64_t v = 0;
    for (; i < end && at[i] >= '0' && at[i] <= '7'; ++i) {
        if (v >> 60)
            return std::nullopt;
        v = v * 8 + uint64_t(at[i] - '0');
    }
    if (i < end && at[i] != ' ')
        return std::nullopt;
    return v;
}

// The members up to where the reading ends or gives up.
std::vector<Member> referenceReading(const uint8_t* data, size_t size)
{
    std::vector<Member> members;
    std::optional<std::string> longName, longLink;
    bool afterZero = false;
    size_t at = 0;
    while (size - at >= 512) {
        const char* h = reinterpret_cast<const char*>(data + at);
        at += 512;
        if (h[0] == '\0' && h[345] == '\0') {
            if (afterZero || longName || longLink)
                break;
            afterZero = true;
            continue;
        }
        afterZero = false;
        if (std::memcmp(h + 257, "ustar", 5) != 0)
            break;
        const std::optional<uint64_t> sum = number(h + 148, 8), length = number(h + 124, 12);
        if (!sum || !length)
            break;
        long unsignedSum = 0, signedSum = 0;
        for (int i = 0; i < 512; ++i) {
            const char c = i >= 148 && i < 156 ? ' ' : h[i];
            unsignedSum += static_cast<unsigned char>(c);
            signedSum += static_cast<signed char>(c);
        }
        if (*sum != uint64_t(unsignedSum) && *sum != uint64_t(signedSum))
            break;
        const char type = h[156];
        const uint64_t padded = (*length + 511) / 512 * 512;
        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            if (*length > size - at)
                break;
            const std::string body(reinterpret_cast<const char*>(data + at), *length);
            at += std::min<uint64_t>(padded, size - at);
            if (type == 'L' || type == 'K') {
                (type == 'L' ? longName : longLink) = cString(body.c_str(), body.size());
                continue;
            }
            for (size_t r = 0; r < body.size();) {
                char* end = nullptr;
                const unsigned long n = std::strtoul(body.c_str() + r, &end, 10);
                const char* from = end + 1;
                const char* to = body.c_str() + r + n - 1;
                if (n == 0 || end == body.c_str() + r || *end != ' ' || n > body.size() - r || from > to)
                    break;
                const std::string record(from, to);
                r += n;
                const std::string value = cString(record.c_str(), record.size());
                if (type == 'x' && value.rfind("path=", 0) == 0)
                    longName = value.substr(5);
                if (type == 'x' && value.rfind("linkpath=", 0) == 0)
                    longLink = value.substr(9);
            }
            continue;
        }
        Member m{type == '\0' || type == '7' ? '0' : type, {}, {}};
        const std::string name = cString(h, 100), prefix = cString(h + 345, 155);
        std::string rest = name;
        while (!rest.empty() && rest[0] == '/')
            rest.erase(0, 1);
        m.name = longName ? *longName : prefix.empty() ? name : prefix + (prefix.back() == '/' ? "" : "/") + rest;
        m.target = longLink ? *longLink : cString(h + 157, 100);
        longName.reset();
        longLink.reset();
        if (m.kind == '0' && !m.target.empty() && *length == 0)
            m.kind = '1';
        members.push_back(m);
        if (m.kind != '0')
            continue;
        if (padded > size - at)
            break;
        at += padded;
    }
    return members;
}

std::vector<std::string> partsOf(const std::string& path)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

// Inside the image folder and below none of `links`.
bool staysInside(const std::string& path, const std::set<std::string>& links)
{
    if (path.empty() ? false : path[0] == '/')
        return false;
    std::string sofar;
    for (const std::string& part : partsOf(path)) {
        if (part == "..")
            return false;
        sofar += (sofar.empty() ? "" : "/") + part;
        if (links.count(sofar))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer tar(&bytes);
    tar.open(QIODevice::ReadOnly);
    const tk::multiboot::TarReading reading = tk::multiboot::readImageTar(tar);
    tar.seek(0);
    const bool accepted = tk::multiboot::unsafeTarMember(tar).isEmpty();

    std::vector<Member> checked;
    for (const tk::multiboot::TarMember& m : reading.members)
        checked.push_back({m.kind, m.name.toStdString(), m.target.toStdString()});
    const std::vector<Member> reference = referenceReading(data, size);
    if (reading.refusal.isEmpty() ? checked != reference
                                  : checked.size() > reference.size()
                                        || !std::equal(checked.begin(), checked.end(), reference.begin()))
        std::abort(); // the two readings differ
    if (accepted) {
        if (!reading.refusal.isEmpty())
            std::abort();
        std::set<std::string> links;
        for (const Member& m : reference) {
            if (!staysInside(m.name, links) || (m.kind != '2' && !m.target.empty() && !staysInside(m.target, links)))
                std::abort(); // a member let through lands outside the image folder
            if (m.kind == '2') {
                std::string joined;
                for (const std::string& part : partsOf(m.name))
                    joined += (joined.empty() ? "" : "/") + part;
                links.insert(joined);
            }
        }
    }
    return 0;
}
