// The JSON-RPC client base: the transport-neutral part of a client that sends
// JSON-RPC request texts to one server and reads back what it answers.
// A concrete transport (the framework's HTTP client) derives from it.
//
// The base keeps the server's address, its port and the framing of the texts.
// Framing RAW sends a text unchanged; NETSTRING wraps it as "<length>:<text>,"
// for stream transports that need message boundaries.
//
// A client object belongs to one thread at a time; it has no lock of its own.
#pragma once

#include <cstdint>
#include <string>

namespace Json {
namespace Rpc {

enum EncapsulatedFormat { RAW, NETSTRING };

class Client {
 public:
  Client(const std::string& address, uint16_t port);
  virtual ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const std::string& GetAddress() const { return m_address; }
  uint16_t GetPort() const { return m_port; }
  virtual void ChangeAddress(const std::string& address);
  virtual void ChangePort(uint16_t port);

  EncapsulatedFormat GetEncapsulatedFormat() const { return m_format; }
  void SetEncapsulatedFormat(EncapsulatedFormat format) { m_format = format; }

  // The socket the client talks through, or -1 when it has none of its own.
  virtual int GetSocket() const = 0;
  // Opens the way to the server; 0 on success, negative on failure.
  virtual int Connect() = 0;
  // Sends one request text; 0 on success, non-zero on failure.
  virtual int Send(const std::string& data) = 0;
  // Moves received text into data; returns its length, 0 when none is waiting.
  virtual int Recv(std::string& data) = 0;
  // Closes the way to the server.
  virtual void Close() = 0;

 protected:
  // data as it goes on the wire under the current framing.
  std::string Encapsulate(const std::string& data) const;

  std::string m_address;
  uint16_t m_port;
  EncapsulatedFormat m_format = RAW;
};

}  // namespace Rpc
}  // namespace Json
