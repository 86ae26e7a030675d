#pragma once

#include <ace/Thread_Mutex.h>

#include <cstdint>
#include <string>

#include "runtime/streams/serializable.h"
#include "runtime/tasks/bounded_queue.h"
#include "runtime/time/date_time.h"

namespace sonvik {

class LogSender;

/// One log message as it travels to the remote log server. On the wire (no tag, no length in
/// front; records follow each other): String name, String address, the date, Int32 level, String
/// message.
class CLogRecord : public CSerializable {
 public:
  /// The level of an info line, the default of a record.
  static constexpr int32_t kDefaultLevel = 2;

  /// Empty texts, the default level, the current local date and time.
  CLogRecord();
  /// Stamped with the current local date and time.
  CLogRecord(const std::string& name, const std::string& address, const std::string& message,
             int32_t level);
  CLogRecord(const CLogRecord&) = default;
  CLogRecord& operator=(const CLogRecord&) = default;
  ~CLogRecord() override = default;

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  /// "<date> <address> <name>: <message>", as 2005-03-07 14:05:09 <address> svc: [E] abc.
  std::string ToString() const;

  const std::string& GetName() const { return name_; }
  const std::string& GetAddress() const { return address_; }
  const CDateTime& GetDate() const { return date_; }
  const std::string& GetMessage() const { return message_; }
  int32_t GetLevel() const { return level_; }

 private:
  std::string name_;
  std::string address_;
  CDateTime date_;
  std::string message_;
  int32_t level_ = kDefaultLevel;
};

/// Sends log records to a remote log server over TCP. It connects once, in the constructor, and
/// never reconnects; while it has no connection every record's message is printed on the standard
/// output instead. Once connected, a `LogSender` registered with the process-wide ACE reactor
/// notices the server closing; the client is then not connected any more.
///
/// Records are sent on the calling thread, without a time-out; a signal handler that runs on that
/// thread meanwhile does not disturb the send. At most ten wait to go out; one that finds ten
/// waiting is dropped without notice. A record whose send fails ends the connection, as the server
/// going does: the client is not connected from then on, and that record's message and every
/// later one are printed on the standard output. Nothing here logs, so the remote path may run
/// under the logging lock.
///
/// Threads: `Send` and `IsConnected` may be called from any thread. The reactor's event loop, if
/// one runs, runs on a thread of the owner's choosing. The destructor returns whether or not a
/// loop runs.
class CLogClient {
 public:
  static constexpr int kQueueCapacity = 10;

  /// Connects to `host` (a name or a dotted address) and `port`, waiting at most 2 seconds. A
  /// failure is printed on the standard output with errno; a name that does not resolve fails.
  /// The sender's registration waits for the reactor's thread to leave the handler it is in, so a
  /// client is never made under the logging lock either.
  CLogClient(const std::string& host, int port);
  /// Unregisters the sender, which closes the connection, and waits for it to be gone. The removal
  /// waits for the reactor's thread to leave the handler it is in, of whatever owner; after that
  /// the destructor waits at most 8 times 250 ms. Never destroy a client under the logging lock:
  /// that handler may be waiting for it to log (the logging core destroys sinks without it).
  virtual ~CLogClient();

  CLogClient(const CLogClient&) = delete;
  CLogClient& operator=(const CLogClient&) = delete;

  /// Queues and sends `record` when connected; else prints its message and a newline.
  void Send(const CLogRecord& record);

  /// True while the connection stands: the server has not gone and no send has failed.
  bool IsConnected();

 private:
  /// Whether the sender is still there (it may have failed), for the destructor's wait.
  bool HasSender();

  CBoundedQueue<CLogRecord> queue_;
  LogSender* sender_ = nullptr;
  // Guards `sender_`: held while a record is handed to the sender and while the sender clears the
  // pointer on its way out, so that the sender never goes while it is in use.
  ACE_Thread_Mutex senderLock_;
  // Set, under `senderLock_`, when a record could not go out; the sender then waits for the
  // reactor to close it, and nothing more is handed to it.
  bool sendFailed_ = false;
};

}  // namespace sonvik
