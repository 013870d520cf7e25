// Move-only owners for Win32 handles, one closing function each.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <utility>

namespace tarnwick {

// Traits name the handle type, its invalid value and how to close it.
template <typename Traits>
class UniqueAny {
  public:
    using Handle = typename Traits::Handle;

    UniqueAny() = default;
    explicit UniqueAny(Handle handle) : handle_(handle) {}
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& other) noexcept : handle_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueAny() { reset(); }

    Handle get() const { return handle_; }
    Handle* put() {
        reset();
        return &handle_;
    }
    explicit operator bool() const { return handle_ != Traits::Invalid(); }
    Handle release() { return std::exchange(handle_, Traits::Invalid()); }
    void reset(Handle handle = Traits::Invalid()) {
        if (handle_ != Traits::Invalid()) Traits::Close(handle_);
        handle_ = handle;
    }

  private:
    Handle handle_ = Traits::Invalid();
};

// CreateFileW reports failure with INVALID_HANDLE_VALUE, not null.
struct FileTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { ::CloseHandle(handle); }
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle key) { ::RegCloseKey(key); }
};

struct FontTraits {
    using Handle = HFONT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle font) { ::DeleteObject(font); }
};

// Handles whose failure value is null: processes, threads, pipes.
struct HandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { ::CloseHandle(handle); }
};

// A directory search from FindFirstFileExW.
struct FindTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle search) { ::FindClose(search); }
};

// Memory that the system allocated for the caller with LocalAlloc, such as FormatMessageW's
// text or a security descriptor converted from its string form.
template <typename Pointer>
struct LocalMemoryTraits {
    using Handle = Pointer;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle memory) { ::LocalFree(memory); }
};

// A string from the shell's COM allocator.
struct CoTaskTextTraits {
    using Handle = wchar_t*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle text) { ::CoTaskMemFree(text); }
};

using UniqueFile = UniqueAny<FileTraits>;
using UniqueKey = UniqueAny<KeyTraits>;
using UniqueFont = UniqueAny<FontTraits>;
using UniqueHandle = UniqueAny<HandleTraits>;
using UniqueFind = UniqueAny<FindTraits>;
using UniqueLocalText = UniqueAny<LocalMemoryTraits<wchar_t*>>;
using UniqueCoTaskText = UniqueAny<CoTaskTextTraits>;

// Releases a COM interface pointer.
template <typename Interface>
class UniqueCom {
  public:
    UniqueCom() = default;
    UniqueCom(const UniqueCom&) = delete;
    UniqueCom& operator=(const UniqueCom&) = delete;
    UniqueCom(UniqueCom&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    UniqueCom& operator=(UniqueCom&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ~UniqueCom() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }

  private:
    Interface* pointer_ = nullptr;
};

}  // namespace tarnwick
