#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

namespace sonvik {

// Results of ConnectTcp.
inline constexpr int kTcpConnected = 0;
inline constexpr int kTcpConnectFailed = -1;

/// Connects `stream` to `address` (in its IPv4 form when it has one), waiting at most `timeout`
/// (null: as long as the system does), from any local address. A stream that holds no socket gets
/// a new one. The wait goes on after a signal handler has run, with SA_RESTART or without, a timed
/// one for the time that is left.
///
/// Returns kTcpConnected with the socket connected and in blocking mode, as a plain connect leaves
/// it. Returns kTcpConnectFailed with the socket closed and errno set: ETIME when the time-out
/// expired, EHOSTUNREACH for the any-address, which is what a name that did not resolve leaves and
/// which would reach this machine instead. Logs nothing, so the remote log path may use it. Any
/// thread may call.
int ConnectTcp(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
               const ACE_Time_Value* timeout);

}  // namespace sonvik
