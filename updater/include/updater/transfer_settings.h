// Settings shared by every HTTP transfer of the updater (version queries and
// downloads). Set them once before the first transfer; tests point the CA
// file at a stand-in's own certificate.
#pragma once

#include <string>

struct TransferSettings {
    // PEM file of the certificate authorities to trust for https; empty
    // keeps libcurl's system store. Peer and host checks are always on.
    std::string caFile;
    // Longest time a version query may take, connection included, so an
    // unanswering server ends the check as a failed request.
    long queryTimeoutSeconds = 60;
    // Longest time to wait for a connection, for queries and downloads.
    long connectTimeoutSeconds = 30;
};

void SetTransferSettings(const TransferSettings& settings);
TransferSettings GetTransferSettings();
