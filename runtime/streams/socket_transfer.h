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
/// the bytes that did move in every case.
///
/// Every wait sleeps (`WaitForSocket`) and goes on after a signal handler has run, with SA_RESTART
/// or without, a timed one for the time that is left. The socket's mode does not matter and is
/// never changed: each system call is told not to block, so a blocking socket stays blocking for
/// its other users.
///
/// Threads: two threads must not receive (or send) on one socket at once; one may send while
/// another receives, and each direction's waits keep their own bounds.
ssize_t ReceiveExactly(ACE_SOCK_Stream* stream, void* buffer, size_t count,
                       const ACE_Time_Value* timeout, size_t* moved);

/// As `ReceiveExactly`, sending. A peer that has gone away gives -1 (EPIPE) or 0, never SIGPIPE:
/// the signal is suppressed for each send, so the host's disposition of it is left alone.
ssize_t SendExactly(ACE_SOCK_Stream* stream, const void* buffer, size_t count,
                    const ACE_Time_Value* timeout, size_t* moved);

}  // namespace sonvik
