#pragma once

// Ownership of GObject references: every GObject the GTK layer keeps is held by a GObjectPtr, so
// no code unrefs by hand.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace qm::gtk {

// Holds one strong reference to a GObject and drops it when destroyed.
template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(const GObjectPtr& other) : m_ptr(other.m_ptr) {
        if (m_ptr) {
            g_object_ref(m_ptr);
        }
    }
    GObjectPtr(GObjectPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~GObjectPtr() {
        if (m_ptr) {
            g_object_unref(m_ptr);
        }
    }

    // Takes over a reference the caller already owns (a "transfer full" return value); a floating
    // reference is sunk so the pointer owns a normal one.
    static GObjectPtr adopt(T* ptr) {
        GObjectPtr result;
        if (ptr && g_object_is_floating(ptr)) {
            g_object_ref_sink(ptr);
        }
        result.m_ptr = ptr;
        return result;
    }

    // Adds a reference of its own to an object somebody else owns.
    static GObjectPtr retain(T* ptr) {
        GObjectPtr result;
        if (ptr) {
            g_object_ref_sink(ptr);
        }
        result.m_ptr = ptr;
        return result;
    }

    // The object, still owned by this pointer.
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

struct GFreeDeleter {
    void operator()(void* ptr) const { g_free(ptr); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GBytesDeleter {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// A string that GLib allocated and the caller must free.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

}  // namespace qm::gtk
