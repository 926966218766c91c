/*
 * Buffers std::cout output in a 64 KiB array and writes it to descriptor 1 when the array fills or
 * on sync. The first write error is kept, and every later drain writes nothing.
 */
#include "StandardOutputBuffer.h"

#include <unistd.h>

#include <cerrno>

namespace ostrel::cli {

StandardOutputBuffer::StandardOutputBuffer() {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

bool StandardOutputBuffer::Drain() {
    const char* next = pbase();
    const char* end = pptr();
    while (next < end && m_error == 0) {
        // Partial writes advance next, EINTR retries, and a zero return counts as EIO.
        const ssize_t written = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(end - next));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            m_error = written < 0 ? errno : EIO;
            break;
        }
        next += written;
    }
    // Bytes that cannot be written are dropped; the error is kept for the exit status.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    // After a drain the buffer is empty, so there is room for c.
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutputBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace ostrel::cli
