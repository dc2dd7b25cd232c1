// Board templates in binary form: bytes → ReadBinaryTemplate → Build. The
// checksum is made to match first, so inputs reach the checks behind it. Any
// input either builds or is refused with a ResourceError; anything else (a
// crash, another exception, a leak) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzQuiet.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/resources/BinaryTemplate.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace bt = common::binary_template;
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= sizeof(bt::Header) && bytes.size() <= bt::kMaxFileBytes) {
        const uint32_t checksum = bt::Checksum(bytes.data(), bytes.size());
        std::memcpy(bytes.data() + bt::kChecksumOffset, &checksum, sizeof checksum);
    }
    try {
        for (const auto& prototype : eng::ReadBinaryTemplate(bytes, "fuzz")) (void)eng::Build(prototype);
    } catch (const eng::ResourceError&) {
    }
    return 0;
}
