#pragma once
// Plain clients for the benchmarks' floors: the writes a transfer makes,
// in a few lines of POSIX, without the program.
#include <string>
#include <vector>

namespace tagwright::bench {

// What the program's transfer makes over Ethernet: one connection for
// keep-open, then one per piece, each waited for until the printer's TCP
// acknowledged it, the last one half-closed and the printer's end awaited.
bool PlainEthernet(int port, const std::string& file, size_t piece);
// The same pieces over a pty, each drained.
bool PlainPty(const std::string& path, const std::string& file, size_t piece);
// An image store of `size` bytes in all; the data is a hole of zeros.
bool MakeStoreFile(const std::string& path, long long size);
double Median(std::vector<double> v);

}  // namespace tagwright::bench
