/*
 * Builds the MAC text from the first network adapter and digests it for reports. Also passes
 * report settings that arrive as pipe text to the common reporter, storing them only when they are
 * complete or meaningful.
 */
#include "monitor_feedback.h"

#include <new>
#include <optional>
#include <vector>

#include "common/feedback.h"
#include "common/number_text.h"
#include "platform/debug_output.h"
#include "platform/network_adapters.h"
#include "split_text.h"

namespace {

constexpr size_t kFeedbackPrefixLength = 12;  // "feedbacklog&"
constexpr size_t kMacLength = 6;

}  // namespace

CTextString FirstAdapterMacText() {
    std::optional<std::vector<plat::NetworkAdapter>> adapters;
    // An allocation failure while listing adapters is only logged; adapters then stays empty and
    // the MAC text comes out empty.
    try {
        adapters = plat::ListNetworkAdapters();
    } catch (const std::bad_alloc&) {
        plat::OutputDebugString("Error allocating memory needed to call GetAdaptersinfo\n");
    }
    CTextString mac;
    if (adapters && !adapters->empty() && adapters->front().address.size() == kMacLength) {
        const std::vector<uint8_t>& a = adapters->front().address;
        mac.Format("%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", a[0], a[1], a[2], a[3], a[4], a[5]);
    }
    return mac;
}

CTextString GetMacAddress() {
    return Md5Hex(FirstAdapterMacText());
}

bool ReportInstallRss(int32_t level, const CTextString& parameters) {
    // The common reporter digests the stored MAC text; the monitor has no MAC
    // option and reads the adapter afresh for each report.
    Corvy::SetMacAddr(FirstAdapterMacText());
    return Corvy::ReportInstallRss(level, parameters);
}

CTextString FeedbackRootAddress() {
    CTextString root = Corvy::GetDefaultFeedbackServer();
    const CTextString path = "feedback/";
    // The trailing "feedback/" is stripped only when it is present; a default address without it
    // comes back unchanged.
    if (root.size() >= path.size() &&
        root.compare(root.size() - path.size(), path.size(), path) == 0) {
        root.resize(root.size() - path.size());
    }
    return root;
}

void ApplyFeedbackMessage(const CTextString& text) {
    // The first 12 characters are skipped whatever they are; a text of 12 characters or fewer
    // yields an empty rest.
    const CTextString rest = text.size() > kFeedbackPrefixLength
                                 ? CTextString(text.substr(kFeedbackPrefixLength))
                                 : CTextString();
    const std::vector<CTextString> pieces = SplitAt(rest, '-');
    // An index out of range gives an empty text, so fewer than three pieces store no user data.
    // Example: "feedbacklog&u-7-1.2-3" gives the pieces u, 7, 1.2 and 3; all three texts are
    // stored, and the tail 3 sets the level.
    auto piece = [&](size_t i) { return i < pieces.size() ? pieces[i] : CTextString(); };
    const CTextString& tail = pieces.back();
    if (!piece(0).empty() && !piece(1).empty() && !piece(2).empty()) {
        Corvy corvy;
        Corvy::SetUser(piece(0));
        Corvy::SetClientId(piece(1));
        Corvy::SetClientVersion(piece(2));
    }
    if (const int32_t level = ReadDecimalInt32(tail.c_str()); level != 0) {
        Corvy corvy;
        CTextString levelText;
        levelText.Format("%d", level);
        Corvy::SetFeedbackLevel(levelText);
    }
    if (tail == FeedbackRootAddress()) {
        Corvy corvy;
        Corvy::SetFeedbackServer(tail);
    }
}
