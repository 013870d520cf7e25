#include "report/record.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "report/report_texts.h"
#include "report/utc_time.h"

namespace tarnwick {
namespace {

using Json = nlohmann::json;

// Builds the record's tree in one pass over the bytes, stopping at the first syntax error, at
// a nesting deeper than a record needs, and at a key that an object already has (the library's
// own parser would keep only the last of them, and a reader must not see another record than
// the one whose fields were checked).
class RecordTree final : public nlohmann::json_sax<Json> {
  public:
    enum class Fault { kNone, kNotJson, kTooDeep, kFieldTwice };

    Fault fault() const { return fault_; }
    std::size_t errorPosition() const { return errorPosition_; }
    const std::string& twice() const { return twice_; }
    const Json& root() const { return root_; }

    bool null() override { return Place(nullptr); }
    bool boolean(bool value) override { return Place(value); }
    bool number_integer(number_integer_t value) override { return Place(value); }
    bool number_unsigned(number_unsigned_t value) override { return Place(value); }
    bool number_float(number_float_t value, const string_t&) override { return Place(value); }
    bool string(string_t& value) override { return Place(std::move(value)); }
    bool binary(binary_t& value) override { return Place(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return Open(Json::value_t::object); }
    bool key(string_t& name) override {
        auto& object = open_.back()->get_ref<Json::object_t&>();
        const auto [field, added] = object.emplace(std::move(name), nullptr);
        if (!added) {
            fault_ = Fault::kFieldTwice;
            twice_ = field->first;
            return false;
        }
        field_ = &field->second;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        fault_ = Fault::kNotJson;
        errorPosition_ = position;
        return false;
    }

  private:
    // Where the next value goes: the root, the end of the open array, or the field whose key
    // came last. Only the innermost open value grows, so the places of the outer ones stay.
    Json& Slot() {
        if (open_.empty()) return root_;
        Json& container = *open_.back();
        if (!container.is_array()) return *field_;
        auto& array = container.get_ref<Json::array_t&>();
        array.emplace_back();
        return array.back();
    }
    template <typename Value>
    bool Place(Value&& value) {
        Slot() = Json(std::forward<Value>(value));
        return true;
    }
    bool Open(Json::value_t type) {
        if (open_.size() == kDeepestRecord) {
            fault_ = Fault::kTooDeep;
            return false;
        }
        Json& slot = Slot();
        slot = Json(type);
        open_.push_back(&slot);
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Json*> open_;  // the open objects and arrays, innermost last
    Json* field_ = nullptr;    // the value of the key read last
    Fault fault_ = Fault::kNone;
    std::size_t errorPosition_ = 0;
    std::string twice_;
};

Error RecordError(std::wstring reason) { return Error{0, std::move(reason)}; }

Error FieldError(const wchar_t* before, const std::string& name, const wchar_t* after) {
    return RecordError(before + utf8::Decode(name) + after);
}

Error WrongValue(const std::string& name) {
    return FieldError(texts::kFieldWrongBefore, name, texts::kFieldWrongAfter);
}

// The fields of one record object, each taken once and checked for its type.
class Fields {
  public:
    explicit Fields(const Json& object) : object_(object) {}

    // The first failure of all the fields asked for so far.
    const Status& failure() const { return failure_; }

    bool Bool(const char* name) {
        return Required(name, &Json::is_boolean) && Value(name).get<bool>();
    }
    std::optional<bool> OptionalBool(const char* name) {
        if (!Optional(name, &Json::is_boolean)) return std::nullopt;
        return Value(name).get<bool>();
    }
    std::wstring Text(const char* name) {
        if (!Required(name, &Json::is_string)) return {};
        return Decoded(name);
    }
    std::optional<std::wstring> OptionalText(const char* name) {
        if (!Optional(name, &Json::is_string)) return std::nullopt;
        return Decoded(name);
    }
    // A list of texts, or null.
    void OptionalTexts(const char* name) {
        if (!Optional(name, &Json::is_array)) return;
        for (const Json& item : Value(name)) {
            if (!item.is_string()) Fail(WrongValue(name));
        }
    }
    // A list of {"name":…,"reason":…}, or null: the names.
    std::vector<std::wstring> OptionalKeptFiles(const char* name) {
        std::vector<std::wstring> names;
        if (!Optional(name, &Json::is_array)) return names;
        for (const Json& item : Value(name)) {
            const auto file = item.is_object() ? item.find("name") : Json::const_iterator();
            const auto reason = item.is_object() ? item.find("reason") : Json::const_iterator();
            if (!item.is_object() || file == item.end() || !file->is_string() ||
                reason == item.end() || !reason->is_string()) {
                Fail(WrongValue(name));
                return {};
            }
            names.push_back(utf8::Decode(file->get_ref<const std::string&>()));
        }
        return names;
    }
    std::optional<RecordSignature> OptionalSignature(const char* name) {
        if (!Optional(name, &Json::is_string)) return std::nullopt;
        const std::string& value = Value(name).get_ref<const std::string&>();
        if (value == "sameSigner") return RecordSignature::kSameSigner;
        if (value == "otherSigner") return RecordSignature::kOtherSigner;
        if (value == "invalid") return RecordSignature::kInvalid;
        if (value == "unsigned") return RecordSignature::kUnsigned;
        Fail(WrongValue(name));
        return std::nullopt;
    }
    std::int64_t Time(const char* name) {
        if (!Required(name, &Json::is_string)) return 0;
        const auto time = ParseUtcTime(Value(name).get_ref<const std::string&>());
        if (!time) Fail(WrongValue(name));
        return time.value_or(0);
    }
    void Schema(const char* name) {
        if (!Present(name)) return;
        const Json& value = Value(name);
        if (value.is_number_integer() && value.get<std::int64_t>() == kRecordSchema) return;
        Fail(RecordError(texts::kUnknownSchemaBefore + utf8::Decode(value.dump())));
    }

  private:
    using Test = bool (Json::*)() const noexcept;

    const Json& Value(const char* name) const { return object_.find(name).value(); }
    std::wstring Decoded(const char* name) const {
        return utf8::Decode(Value(name).get_ref<const std::string&>());
    }
    void Fail(Error error) {
        if (!failure_) failure_ = std::move(error);
    }
    bool Present(const char* name) {
        if (object_.contains(name)) return true;
        Fail(FieldError(texts::kFieldMissingBefore, name, texts::kFieldMissingAfter));
        return false;
    }
    // Present and of its type.
    bool Required(const char* name, Test test) {
        if (!Present(name)) return false;
        if ((Value(name).*test)()) return true;
        Fail(WrongValue(name));
        return false;
    }
    // Present, and null or of its type: true for a value of its type.
    bool Optional(const char* name, Test test) {
        if (!Present(name) || Value(name).is_null()) return false;
        if ((Value(name).*test)()) return true;
        Fail(WrongValue(name));
        return false;
    }

    const Json& object_;
    Status failure_;
};

}  // namespace

Result<Record> ParseRecord(std::string_view bytes) {
    RecordTree tree;
    Json::sax_parse(bytes.begin(), bytes.end(), &tree);
    switch (tree.fault()) {
        case RecordTree::Fault::kNotJson:
            return RecordError(texts::kRecordNotJsonBefore + std::to_wstring(tree.errorPosition()) +
                               texts::kRecordNotJsonAfter);
        case RecordTree::Fault::kTooDeep:
            return RecordError(texts::kRecordTooDeep);
        case RecordTree::Fault::kFieldTwice:
            return FieldError(texts::kFieldTwiceBefore, tree.twice(), texts::kFieldTwiceAfter);
        case RecordTree::Fault::kNone:
            break;
    }
    const Json& json = tree.root();
    if (!json.is_object()) return RecordError(texts::kRecordNotObject);
    // The format first, as a record of another one may have other fields; then in the order
    // `status --json` writes them, so that the failure named is the first wrong field.
    Fields fields(json);
    fields.Schema("schema");
    Record record;
    record.installed = fields.Bool("installed");
    record.localUpdateUrl = fields.OptionalText("localUpdateURL").value_or(std::wstring());
    fields.OptionalText("updaterConfigFile");
    record.configFilePresent = fields.OptionalBool("configFilePresent");
    fields.OptionalText("installerFileName");
    record.installerPresent = fields.OptionalBool("installerPresent");
    fields.OptionalTexts("temporaryFiles");
    record.installerCurrent = fields.OptionalBool("installerCurrent");
    record.configCurrent = fields.OptionalBool("configCurrent");
    record.configFileUnreadable = fields.OptionalText("configFileUnreadable");
    record.lockFileProblem = fields.OptionalText("lockFileProblem");
    record.keptFiles = fields.OptionalKeptFiles("temporaryFilesKept");
    fields.OptionalText("installerVersion");
    fields.OptionalText("publishedInstallerVersion");
    fields.OptionalText("installerSigner");
    record.publishedInstallerSignature = fields.OptionalSignature("publishedInstallerSignature");
    record.folderWritableByUsers = fields.OptionalBool("folderWritableByUsers");
    record.computer = fields.Text("computer");
    record.user = fields.Text("user");
    record.reportedAt = fields.Time("reportedAt");
    fields.Text("tarnwickVersion");
    if (fields.failure()) return *fields.failure();
    return record;
}

}  // namespace tarnwick
