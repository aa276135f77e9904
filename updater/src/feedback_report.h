// Sends one feedback report with the given parameters (the reporter decides
// by its level whether anything is sent).
#pragma once

void SendFeedbackReport(const char* parameters);
