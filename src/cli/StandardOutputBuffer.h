// The buffer behind std::cout while a command runs: it writes to file descriptor 1 itself
// and keeps the first write error, so that output lost on a full disk or a closed file
// fails the command with its reason instead of ending with status 0.
#pragma once

#include <array>
#include <streambuf>

namespace ostrel::cli {

class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer();
    // The errno of the first failed write; 0 while every byte reached the descriptor.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    std::array<char, 1 << 16> m_buffer;
    int m_error = 0;
};

}  // namespace ostrel::cli
