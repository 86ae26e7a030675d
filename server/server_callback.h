#pragma once

namespace sonvik {

class CFingerprintReplyMessageWithMetaData;

/// What the user of the server client implements to learn of identification results and of a
/// lost connection. The library calls it on its callback thread only, one call at a time, and
/// never looks at the results.
///
/// A callback must return. It must not call or wait for CFingerprintServerProxy::Connect,
/// DisConnect, IsConnected or IsSendThreadRunning, nor destroy the proxy (whose destructor waits
/// for the callback thread); a callback that takes long holds up the reactor's event loop once 100
/// replies are waiting.
class CServerCallback {
 public:
  virtual ~CServerCallback() = default;

  /// One identification reply of the server. `reply` is valid only during the call.
  virtual int OnIdentification(const CFingerprintReplyMessageWithMetaData& reply) = 0;

  /// The connection to the server broke: a read failed, or the server closed it. Reported at most
  /// once per connection.
  virtual int OnConnectionLost() = 0;
};

}  // namespace sonvik
