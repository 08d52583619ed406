#pragma once
// A self-signed certificate for a registry on this machine (the embedded
// one): an EC P-256 key and a certificate for "localhost" and 127.0.0.1,
// which the game's client pins by giving the certificate file as its only
// trusted one.
#include <string>

namespace vk::registry {

// Writes a fresh key (mode 0600) and certificate, replacing what is there.
bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile, std::string& error);

// Whether the two files hold a matching certificate and key and the
// certificate stays valid for at least another 30 days.
bool certificateUsable(const std::string& certFile, const std::string& keyFile);

}  // namespace vk::registry
