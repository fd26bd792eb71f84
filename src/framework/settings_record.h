#pragma once
// A settings record: the values of one tree of settings declared by a Schema.
//
// Settings are animatable in the 3D package; the server only ever uses their value at time 0,
// which is the one value a record keeps.
//
// Changes: every set clamps the value to the setting's limits and, when the value changed,
// tells the record (OnSettingChanged, where a record applies its rules) and the observers.
// Changes that a rule makes tell the observers but not the rules again, so rules never chase
// each other. Reading a stream restores values without rules and then lets the record bring its
// availability up to date once (RefreshAvailability).
//
// Availability: a setting is available while it is enabled and its parent is available and
// opens its children: a boolean while it is on, an enumeration with an "OFF" or "None" entry
// while it is not on that entry, anything else always.
//
// Stream form: the record is a block headed by its keyword. Each setting with a value is a label
// line, its keyword and its value; a setting with children is followed by a block headed by its
// own keyword that holds them; a group is only that block. Enumerations are written by their
// entry's internal name, file names as paths relative to the stream's base path, colours as three
// floats, frame-range lists as their text in frames elapsed.
//
// <RenderOptions>
// MultiPass=FALSE
// <MultiPass>
// Soften=TRUE
// </MultiPass>
// </RenderOptions>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/kivo_stream.h"
#include "framework/setting.h"
#include "support/kivo_stream.h"
#include "support/observer.h"

namespace tessary {

class SettingsRecord;

class SettingsObserver {
 public:
  // `setting` changed its value or its enabled flag; kRootSetting when the whole record was read
  // or replaced.
  virtual void SettingChanged(const SettingsRecord& record, SettingId setting) = 0;

 protected:
  ~SettingsObserver() = default;
};

class SettingsRecord {
 public:
  // A record with every setting at its default and enabled.
  explicit SettingsRecord(std::shared_ptr<const Schema> schema);
  // Copies take the values and enabled flags, never the observers.
  SettingsRecord(const SettingsRecord& other);
  SettingsRecord& operator=(const SettingsRecord& other);
  virtual ~SettingsRecord() = default;

  // Same kind of record and the same values (enabled flags are not compared: they follow from
  // the values and the history of edits).
  bool operator==(const SettingsRecord& other) const;

  const Schema& GetSchema() const { return *schema_; }
  const SettingDef& Def(SettingId id) const { return schema_->Def(id); }
  std::int32_t Keyword() const { return Def(kRootSetting).keyword; }
  // The record's internal name ("RenderOptions") and label ("Render Options").
  const std::string& Name() const { return Def(kRootSetting).name; }
  const std::string& Label() const { return Def(kRootSetting).label; }

  // --- Tree ------------------------------------------------------------------------------------
  const std::vector<SettingId>& Children(SettingId id) const { return Def(id).children; }
  SettingId Parent(SettingId id) const { return Def(id).parent; }
  // The child of `parent` whose label or internal name is `text` (letter case ignored).
  SettingId FindChild(SettingId parent, std::string_view text) const;
  // The first setting below `from`, depth first, whose label or internal name is `text`.
  SettingId Find(SettingId from, std::string_view text) const;
  // The child of `parent` streamed under `keyword`.
  SettingId FindKeyword(SettingId parent, std::int32_t keyword) const;

  // --- Values ----------------------------------------------------------------------------------
  // Each getter answers the kind's empty value for a setting of another kind.
  const SettingValue& Value(SettingId id) const { return states_[Index(id)].value; }
  bool Bool(SettingId id) const;
  std::int32_t Int(SettingId id) const;
  float Float(SettingId id) const;  // floats and percents
  Time TimeValue(SettingId id) const;
  Color ColorValue(SettingId id) const;
  int Entry(SettingId id) const;
  std::string_view EntryName(SettingId id) const { return Def(id).EntryName(Entry(id)); }
  const std::string& Text(SettingId id) const;  // texts, file names and references
  const CustomRange& Ranges(SettingId id) const;

  // Sets the value at time 0, clamped to the limits (an entry index to the entries). Answers
  // false, changing nothing, for a value of the wrong kind or a float that is not finite.
  bool SetValue(SettingId id, SettingValue value);
  bool SetBool(SettingId id, bool value) { return SetValue(id, value); }
  bool SetInt(SettingId id, std::int32_t value) { return SetValue(id, value); }
  bool SetFloat(SettingId id, float value) { return SetValue(id, value); }
  bool SetTime(SettingId id, Time value) { return SetValue(id, value); }
  bool SetColor(SettingId id, Color value) { return SetValue(id, value); }
  bool SetEntry(SettingId id, int entry) { return SetValue(id, std::int32_t{entry}); }
  bool SetText(SettingId id, std::string_view value) { return SetValue(id, std::string(value)); }
  bool SetRanges(SettingId id, const CustomRange& value) { return SetValue(id, value); }
  // Chooses the entry named `name` (internal name or label, letter case ignored). A name that
  // names no entry leaves the setting as it is and answers false.
  bool SetEntryByName(SettingId id, std::string_view name);
  void ResetToDefaults();

  // --- Availability ----------------------------------------------------------------------------
  // A disabled setting keeps its value but is not offered for editing.
  bool Enabled(SettingId id) const { return states_[Index(id)].enabled; }
  void SetEnabled(SettingId id, bool enabled);
  // Whether this setting's value lets its children be available (see above).
  bool OpensChildren(SettingId id) const;
  bool Available(SettingId id) const;

  // --- Streams ---------------------------------------------------------------------------------
  void Write(KivoStream& out) const;
  // Reads the record's block: passes over a version label (1354, which sets the stream's version)
  // and plain lines before it; false when the first header is another block's or the data ends
  // before the block does.
  bool Read(KivoStream& in);
  // Reads the body of the record's block after its header was read, up to and including its end
  // header: settings by keyword id, unknown labels ignored, unknown blocks skipped whole.
  bool ReadBlock(KivoStream& in);
  // Offers one label, header or end header to the record. Labels and the blocks of settings with
  // children are looked up among the children of the block being read, then below it, so a flat
  // stream of values is also taken. Answers Handled for its own, NotHandled for anything else
  // (the reader then skips the block or ignores the value) and EndOfBlock at the end of the
  // record's own block; a host that offers the record's lines inside a block of its own takes
  // EndOfBlock as Handled.
  virtual ParseArgResult ParseArg(KivoStream& in, const Token& token);

  void AddObserver(SettingsObserver* observer) { observers_.Add(observer); }
  void RemoveObserver(SettingsObserver* observer) { observers_.Remove(observer); }

 protected:
  // The record's change rules. Changes made from here do not come back here.
  virtual void OnSettingChanged(SettingId /*id*/) {}
  // Brings enabled flags up to date with the values, after a read or a reset.
  virtual void RefreshAvailability() {}
  // Reads the value of setting `id` from the stream just after its label; answers whether a
  // value was taken. Records override it for values of older files.
  virtual bool ReadValue(KivoStream& in, SettingId id);
  // Stores a value clamped, with no rules and no observers (used while reading).
  bool Restore(SettingId id, SettingValue value);

 private:
  struct State {
    SettingValue value;
    bool enabled = true;
    bool operator==(const State& other) const { return value == other.value; }
  };

  static std::size_t Index(SettingId id) { return static_cast<std::size_t>(id); }
  void WriteChildren(KivoStream& out, SettingId parent) const;
  void WriteValue(KivoStream& out, SettingId id) const;
  // The setting streamed under `keyword` among the children of `block`, else below it; one that
  // owns a block when `blockOwner` is set, one with a value otherwise.
  SettingId LookUp(SettingId block, std::int32_t keyword, bool blockOwner) const;
  bool OwnsBlock(SettingId id) const;
  void FinishRead();
  void Notify(SettingId id) const;

  std::shared_ptr<const Schema> schema_;
  std::vector<State> states_;
  ObserverList<SettingsObserver> observers_;
  bool applyingRules_ = false;
  // The blocks being read through ParseArg, outermost first.
  std::vector<SettingId> parseBlocks_;
  bool readingBlock_ = false;
};

}  // namespace tessary
