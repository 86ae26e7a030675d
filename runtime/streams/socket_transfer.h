#pragma once

#include <sys/types.h>

#include <cstddef>

class ACE_SOCK_Stream;
class ACE_Time_Value;

namespace sonvik {

/// Moves exactly `count` bytes over `stream`, waiting as long as it takes, or at most `timeout` for
/// each wait for the socket to become ready (not for the whole transfer; null waits without limit).
///
/// Returns `count` when every byte moved, 0 when the peer closed the connection first, and -1 on a
/// socket error or an expired time-out, which leaves errno at ETIME. `moved`, when not null, holds
/// the bytes that did move in every case. Works on blocking and non-blocking sockets alike; without
/// a time-out it sleeps until the socket is ready on either.
///
/// Threads: two threads must not receive (or send) on one socket at once. One may send while
/// another receives only on a non-blocking socket: on a blocking one a timed call switches the
/// mode for its own duration, and the other thread's call may switch it back under it, which takes
/// the time-out's bound away (the sockets of `ConnectTcp` and `CConnection` are non-blocking).
ssize_t ReceiveExactly(ACE_SOCK_Stream* stream, void* buffer, size_t count,
                       const ACE_Time_Value* timeout, size_t* moved);

/// As `ReceiveExactly`, sending. A peer that has gone away gives -1 (EPIPE) or 0, never SIGPIPE:
/// the signal is suppressed for each send, so the host's disposition of it is left alone.
ssize_t SendExactly(ACE_SOCK_Stream* stream, const void* buffer, size_t count,
                    const ACE_Time_Value* timeout, size_t* moved);

}  // namespace sonvik
