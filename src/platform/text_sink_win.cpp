#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text_sink.h"
#include "platform/utf8.h"

namespace tarnwick {
namespace {

bool WriteToConsole(HANDLE stream, std::wstring_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(stream, text.data(), static_cast<DWORD>(text.size()), &written,
                           nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

bool WriteToFile(HANDLE stream, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool WriteToStream(HANDLE stream, std::wstring_view text) {
    const std::wstring clean = utf8::WithoutLoneSurrogates(text);
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) return WriteToConsole(stream, clean);
    return WriteToFile(stream, utf8::Encode(clean).value_or(std::string()));
}

// Writes the text of both standard streams on a thread of its own, in the order it was given,
// so that a run's work never waits for its console: under Wine the first use of a console
// waits until the console's host process has started (about 40 ms, as long as set-up takes to
// rewrite a 100 MB configuration file), and on any console a selection in its window holds
// every write until it ends. The thread ends whenever everything is written and starts again
// with the next text: under Wine each thread holds more than 1 MiB while it lives, which would
// add to the most memory a copy and its signature check need at once.
class StreamWriter {
  public:
    StreamWriter() = default;
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Waits until everything is written.
    ~StreamWriter() {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [this] { return queuedLength_ == 0; });
        lock.unlock();
        if (thread_.joinable()) thread_.join();
    }

    // Waits while much is still to be written, so that a long report to a slow console is not
    // held in memory whole.
    void Queue(HANDLE stream, std::wstring_view text) {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [this, &text] {
            return queuedLength_ == 0 || queuedLength_ + text.size() <= kMostQueued;
        });
        pieces_.push_back({stream, std::wstring(text)});
        queuedLength_ += text.size();
        if (writing_) return;
        // A thread that has written everything has let go of the lock for good: it has ended,
        // or is about to.
        if (thread_.joinable()) thread_.join();
        try {
            thread_ = std::thread([this] { WriteQueued(); });
            writing_ = true;
        } catch (const std::system_error&) {
            // No thread to spare: the text is written at once, as it would be anyway.
            WriteFront(lock);
        }
    }

    // Waits until every piece queued so far is written; false when one for `stream` could not
    // be written whole.
    bool WaitUntilWritten(HANDLE stream) {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [this] { return queuedLength_ == 0; });
        return std::find(failed_.begin(), failed_.end(), stream) == failed_.end();
    }

  private:
    static constexpr std::size_t kMostQueued = 64 * 1024;  // characters

    struct Piece {
        HANDLE stream;
        std::wstring text;
    };

    void WriteQueued() {
        std::unique_lock lock(mutex_);
        while (!pieces_.empty()) WriteFront(lock);
        writing_ = false;
    }

    // Writes the first piece with `lock` let go meanwhile.
    void WriteFront(std::unique_lock<std::mutex>& lock) {
        const Piece piece = std::move(pieces_.front());
        pieces_.pop_front();
        lock.unlock();
        const bool whole = WriteToStream(piece.stream, piece.text);
        lock.lock();
        queuedLength_ -= piece.text.size();
        if (!whole) failed_.push_back(piece.stream);
        written_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable written_;
    std::deque<Piece> pieces_;
    std::vector<HANDLE> failed_;    // the streams that a piece could not be written whole to
    std::size_t queuedLength_ = 0;  // of the pieces not yet written, also the one being written
    bool writing_ = false;          // whether the thread is running and will write what is queued
    std::thread thread_;
};

class StandardHandleSink final : public TextSink {
  public:
    StandardHandleSink(DWORD which, std::shared_ptr<StreamWriter> writer)
        : stream_(GetStdHandle(which)), writer_(std::move(writer)) {}

    // Asks the console itself, which under Wine waits until its host has started.
    bool IsConsole() const override {
        DWORD mode = 0;
        return GetConsoleMode(stream_, &mode) != FALSE;
    }

  protected:
    // A program started without this stream has nowhere to write to; that is no failure.
    bool WriteWhole(std::wstring_view text) override {
        if (!HasStream() || text.empty()) return true;
        writer_->Queue(stream_, text);
        return true;
    }

    bool WaitUntilWritten() override { return !HasStream() || writer_->WaitUntilWritten(stream_); }

  private:
    bool HasStream() const { return stream_ != nullptr && stream_ != INVALID_HANDLE_VALUE; }

    HANDLE stream_;
    std::shared_ptr<StreamWriter> writer_;
};

}  // namespace

StandardStreams OpenStandardStreams() {
    const auto writer = std::make_shared<StreamWriter>();
    return {std::make_unique<StandardHandleSink>(STD_OUTPUT_HANDLE, writer),
            std::make_unique<StandardHandleSink>(STD_ERROR_HANDLE, writer)};
}

}  // namespace tarnwick
