#include "feedback_report.h"

#include "common/feedback.h"

// Wraps the parameters in a text string and hands them to Corvy::ReportInstallRss.
void SendFeedbackReport(const char* parameters) {
    Corvy::ReportInstallRss(CTextString(parameters));
}
