/*
 * Splits the page's path at its last backslash and refuses an unusable name or a non-file in its
 * place. The caller's render then streams text through a UTF-8 encoding buffer into a staged file,
 * and the first write failure becomes the result.
 */
#include "report/page_file.h"

#include "platform/utf8.h"
#include "platform/windows_path.h"
#include "report/report_texts.h"
#include "server/command_texts.h"
#include "server/name_checks.h"
#include "server/printable_name.h"
#include "server/staged_file.h"

namespace tarnwick {

Status WritePageFile(FileSystem& files, const std::wstring& path,
                     const std::function<void(BufferedText&)>& render) {
    // Without a backslash npos + 1 wraps to 0, so the folder comes out empty and the path is
    // refused below.
    const std::size_t nameStart = path.find_last_of(L'\\') + 1;
    const std::wstring folder = path.substr(0, nameStart);
    const std::wstring name = path.substr(nameStart);
    if (folder.empty() || !IsPlainFileName(name)) {
        return Error{own_error::kInvalidName,
                     texts::kPageNameInvalidBefore + PrintableName(name) + texts::kQuotedNameAfter};
    }
    if (auto failure = RefuseNonFile(files, folder, name, texts::kInFolder)) return failure;
    return WriteStaged(files, folder, name, [&render](OutputFile& file) {
        Status failure;
        BufferedText out([&file, &failure](std::wstring_view text) {
            // render gets no word of a failed write and runs on; its later text is dropped, which
            // keeps the first failure.
            if (failure) return;
            const auto bytes = utf8::Encode(utf8::WithoutLoneSurrogates(text));
            failure = file.Write(bytes.value_or(std::string()));
        });
        render(out);
        out.Flush();
        return failure;
    });
}

}  // namespace tarnwick
