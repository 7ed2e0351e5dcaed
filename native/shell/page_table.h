#pragma once

// Layout of the page-file table that the build generates, shared by the packer that writes it and
// the shell that reads it. Header-only and free of other dependencies so the packer can use it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

// One file of the page build inside the table.
struct PageEntry {
    std::string_view key;       // "/index.html", "/assets-build/..."; empty in an unused slot
    std::uint32_t offset;       // start of the file's Brotli stream in PageTable::blob
    std::uint32_t stored_size;  // length of that stream
    std::uint32_t raw_size;     // length of the file itself
};

// The page files as compiled into the program: a perfect hash from key to slot, and the streams.
// Files with identical bytes share one stream (their entries carry the same offset).
struct PageTable {
    std::span<const std::uint32_t> seeds;  // one per bucket: picks the slot hash of that bucket
    std::span<const PageEntry> slots;      // each key sits in exactly one slot; the rest are empty
    std::string_view blob;                 // every stored stream, one after the other
};

// The hash behind the table: FNV-1a over the key, started from `seed`, with a final mix.
constexpr std::uint64_t page_key_hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// The bucket of a key: the first level of the perfect hash.
constexpr std::size_t page_bucket(std::string_view key, std::size_t bucket_count) {
    return static_cast<std::size_t>(page_key_hash(key, 0) % bucket_count);
}

// The slot of a key, given its bucket's seed: the second level of the perfect hash.
constexpr std::size_t page_slot(std::string_view key, std::uint32_t seed, std::size_t slot_count) {
    return static_cast<std::size_t>(page_key_hash(key, std::uint64_t{seed} + 1) % slot_count);
}

// The entry whose key equals `key` exactly, or nullptr; two hashes and one comparison.
constexpr const PageEntry* find_page_entry(const PageTable& table, std::string_view key) {
    if (key.empty() || table.seeds.empty() || table.slots.empty()) {
        return nullptr;
    }
    const std::uint32_t seed = table.seeds[page_bucket(key, table.seeds.size())];
    const PageEntry& entry = table.slots[page_slot(key, seed, table.slots.size())];
    return entry.key == key ? &entry : nullptr;
}

}  // namespace qm
