// The monitor's feedback reports: the common reporter with a level per
// report, settings that the host sends over the pipe, and the MAC text read
// from the computer's first network adapter for each report.
#pragma once

#include <cstdint>

#include "common/text_string.h"

// "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x" of the first adapter's hardware address
// when it is 6 bytes long; empty otherwise, and without any adapter.
CTextString FirstAdapterMacText();

// The MAC value of a report: Md5Hex of the MAC text (of the empty text
// without an adapter).
CTextString GetMacAddress();

// Sends one report when the report level (fixed by the first attempt) is at
// least `level`. True when it was delivered.
bool ReportInstallRss(int32_t level, const CTextString& parameters);

// The root address of the feedback server: the default report address
// without its path "feedback/".
CTextString FeedbackRootAddress();

// A pipe message that contains "feedbacklog&": the text from its 13th
// character on is user "-" client id "-" client version "-" tail. The three
// texts are stored when none is empty; a tail that reads as a number other
// than 0 sets the report level; a tail equal to the root address sets the
// server.
void ApplyFeedbackMessage(const CTextString& text);
