#pragma once
// Where the online registry is: set at start-up from --registry /
// VORNAKELTRIX_REGISTRY (and the certificate to pin from --registry-cert /
// VORNAKELTRIX_REGISTRY_CERT); one per engine (engine.shared<>()). An empty
// address means no registry: every request fails at once, saying so.
#include <string>
#include <string_view>

namespace vk {

struct RegistryAddress {
    std::string url;     // https://host[:port][/prefix], or http to this machine
    std::string caFile;  // PEM certificate to trust instead of the system's; empty: system
};

// The request paths, at the root of the registry's address.
namespace registry {
inline constexpr std::string_view NewUser = "VornakeltrixNewUser.php";
inline constexpr std::string_view NewFighter = "VornakeltrixNewFighter.php";
inline constexpr std::string_view FighterData = "VornakeltrixFighterData.php";
inline constexpr std::string_view ListFighters = "VornakeltrixListFighters.php";

// The address of a request: the registry address, one "/", the path.
std::string requestUrl(std::string_view address, std::string_view path);
// Why this text cannot be the registry address, or empty: a web address we
// may contact, without a query or fragment.
std::string addressProblem(std::string_view address);
// A float as the registry takes it: the shortest decimal text of at most 7
// significant digits that reads back as the same float ("0.85", "1").
std::string formatSpeed(float v);
}  // namespace registry

}  // namespace vk
