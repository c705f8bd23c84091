/*
 * Stores the address, port and framing that a derived transport uses.
 */
#include "JsonRpcClient.h"

namespace Json {
namespace Rpc {

Client::Client(const std::string& address, uint16_t port) : m_address(address), m_port(port) {}

Client::~Client() = default;

void Client::ChangeAddress(const std::string& address) { m_address = address; }

void Client::ChangePort(uint16_t port) { m_port = port; }

// As NETSTRING, "hello" becomes "5:hello,"; the length counts bytes, not characters.
std::string Client::Encapsulate(const std::string& data) const {
  if (m_format != NETSTRING) return data;
  return std::to_string(data.size()) + ":" + data + ",";
}

}  // namespace Rpc
}  // namespace Json
