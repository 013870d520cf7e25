/*
 * Answers an accessibility client's request for the field with a COM object wrapped around the
 * system's standard one. AnswerAccessibleObject creates the standard object, hands it to a
 * DescribedAccessible and turns that into the message's result. The client's calls then arrive at
 * the wrapper, which passes them on and supplies just the description from a string shared with
 * the caller. The wrapper counts its references and deletes itself, so it can outlive the call
 * that made it.
 */
#include "app/win/described_accessible.h"

#include <oleacc.h>

#include <atomic>
#include <new>

#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

// Everything as the system's object for the field answers it, but the description.
class DescribedAccessible final : public IAccessible {
  public:
    DescribedAccessible(UniqueCom<IAccessible> standard,
                        std::shared_ptr<const std::wstring> description)
        : standard_(std::move(standard)), description_(std::move(description)) {}
    // A copy would take over the reference count without the references it stands for.
    DescribedAccessible(const DescribedAccessible&) = delete;
    DescribedAccessible& operator=(const DescribedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        // COM callers may pass null here; it is refused before anything is written through it.
        if (object == nullptr) return E_POINTER;
        // These three ids yield the wrapper itself. IDispatch has to be among them: passed on, it
        // would give the client the standard object, and the description would be bypassed from
        // there.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        // What else the system's object offers (its window, its children) comes from it.
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone after the delete. The decrement
        // is atomic, so one thread alone sees 0.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception,
                                 argumentError);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (description == nullptr) return E_POINTER;
        // The shared text describes the field itself: VT_I4 with CHILDID_SELF, which is 0. A child
        // id of 1, another variant type or an empty text gets the standard answer instead.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF || description_->empty()) {
            return standard_->get_accDescription(child, description);
        }
        *description = SysAllocString(description_->c_str());
        // SysAllocString returns null when memory runs out. Otherwise the string belongs to the
        // caller, who frees it.
        return *description != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // From here on arguments and HRESULT pass through unchanged, so ownership of what is returned
    // follows the standard object's rules.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

  private:
    // Private, so that Release is the one way to destroy the object; it cannot live on the stack
    // or in a plain unique_ptr.
    ~DescribedAccessible() = default;

    // Starts at 1 for the creator, who must call Release once and not AddRef first.
    std::atomic<ULONG> references_{1};
    UniqueCom<IAccessible> standard_;
    // Shared ownership keeps the text alive while a client still holds the wrapper, even if the
    // window has let go of it.
    std::shared_ptr<const std::wstring> description_;
};

}  // namespace

LRESULT AnswerAccessibleObject(HWND field, WPARAM flags, LPARAM objectId,
                               const std::shared_ptr<const std::wstring>& description) {
    // The id is a 32-bit value. OBJID_CLIENT is -4, and in a 64-bit process it may arrive as
    // 0x00000000FFFFFFFC, which equals -4 only after the cast to LONG.
    if (static_cast<LONG>(objectId) != OBJID_CLIENT) return 0;
    UniqueCom<IAccessible> standard;
    // Without the standard object there is nothing to forward to, so 0 leaves the request to the
    // edit control's usual handling.
    if (FAILED(CreateStdAccessibleObject(field, OBJID_CLIENT, __uuidof(IAccessible),
                                         standard.put_void()))) {
        return 0;
    }
    // The nothrow form reports a lack of memory as null, which is tested below, instead of
    // throwing out of a message handler.
    auto* described = new (std::nothrow) DescribedAccessible(std::move(standard), description);
    if (described == nullptr) return 0;
    // `flags` is the message's wParam, which LresultFromObject needs unchanged to prepare the
    // reference for the client.
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), flags, described);
    // The answer holds its own reference where it succeeded.
    described->Release();
    // A failed LresultFromObject returns a negative HRESULT, such as E_OUTOFMEMORY; it becomes 0,
    // the answer for "not handled". In that case the Release above dropped the last reference and
    // destroyed the wrapper.
    return answer < 0 ? 0 : answer;
}

}  // namespace tarnwick
