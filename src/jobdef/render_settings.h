#pragma once
// The render settings a job carries. The job only copies them with itself; saving, loading and
// sending them to slaves belong to the settings record, which grows here.

namespace tessary {

class NewRenderSettings {
 public:
  bool operator==(const NewRenderSettings&) const = default;
};

}  // namespace tessary
