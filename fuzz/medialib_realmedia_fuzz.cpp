// RealMedia files are outside input: the header walk and the packet
// operations must end, stay inside the file and inside their output.
#include <cstdint>
#include <vector>

#include "medialib_fuzz_file.h"
#include "mls/text/rm_file_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = WriteFuzzFile("rm", data, size);
    CRMFileHandler rm;
    if (!rm.ParseFile(path.c_str())) {
        return 0;
    }
    const uint32_t first = rm.GetFirstPacketOffset();
    rm.FindKeyframe(first, CRMFileHandler::kAnyStream);
    rm.FindLatestKeyframe(first);
    uint32_t time = 0;
    rm.GetPacketTimes(first, &time);

    std::vector<uint8_t> output(4096);
    CDataStream live(output.data(), static_cast<int>(output.size()));
    rm.BuildLiveHeader(live);

    CDataStream copies(output.data(), static_cast<int>(output.size()));
    RmPacketHeader header;
    for (int i = 0; i < 64; ++i) {
        const uint8_t* packet = rm.ReadNextPacket(&header);
        if (packet == nullptr) {
            break;
        }
        // The packet's bytes stay valid until the next read.
        std::vector<uint8_t> bytes(packet, packet + header.length);
        rm.CopyPacketShifted(bytes.data(), static_cast<uint32_t>(bytes.size()), 1000, copies);
    }
    uint32_t length = 0;
    rm.ReadHeaderBlock(&length);
    rm.Close();
    return 0;
}
