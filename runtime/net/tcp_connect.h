#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

namespace sonvik {

// Results of ConnectTcp.
inline constexpr int kTcpConnected = 0;
inline constexpr int kTcpConnectFailed = -1;

/// Connects `stream` to `address` (in its IPv4 form when it has one), waiting at most `timeout`
/// (null: as long as the system does), from any local address, and leaves the socket non-blocking
/// for the rest of its life (`MakeNonBlocking`). Returns kTcpConnected, or kTcpConnectFailed with
/// errno set: ETIME when the time-out expired, EHOSTUNREACH for the any-address, which is what a
/// name that did not resolve leaves and which would reach this machine instead. Logs nothing, so
/// the remote log path may use it. Any thread may call.
int ConnectTcp(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
               const ACE_Time_Value* timeout);

/// Puts the socket of `stream` in non-blocking mode; 0, or -1 with errno set.
///
/// Why every connection's socket is non-blocking: on a blocking socket, ACE's timed transfers
/// switch the mode on for each call and back off at its end. With one thread sending and another
/// receiving on the socket, one call can switch it back off under the other, whose wait then has
/// no limit. On a socket that is non-blocking already they never touch the mode, and the untimed
/// transfers wait for the socket to become ready, so every wait keeps the bound it was given and
/// an untimed one still sleeps.
int MakeNonBlocking(ACE_SOCK_Stream& stream);

}  // namespace sonvik
