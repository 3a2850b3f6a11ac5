#pragma once
// How a file is cut into the writes of a download: whole pieces of a fixed
// size, then one last write of what remains (empty when the size is a
// whole number of pieces). The progress bar runs from 0 to the number of
// whole pieces, one step per whole piece.
#include <cstdint>

#include "port/port_kind.h"

namespace tagwright {

// A file transfer goes in 4096-byte pieces on Ethernet, the socket's own
// piece size, so that no piece is split further; 5120 on the other kinds.
inline constexpr int64_t ETHERNET_PIECE_SIZE = 4096;
inline constexpr int64_t DEVICE_PIECE_SIZE = 5120;
// A PCX image goes in 5120-byte pieces on every kind.
inline constexpr int64_t PCX_PIECE_SIZE = 5120;

struct PiecePlan {
  int64_t size = 0;         // bytes of the file
  int64_t pieceSize = 0;    // bytes of each whole piece
  int64_t wholePieces = 0;  // size / pieceSize
  int64_t lastPiece = 0;    // size % pieceSize: the last write, possibly empty
  // The progress bar's maximum (its minimum is 0, its step 1), limited to
  // what the bar can hold.
  int ProgressMaximum() const;
};

int64_t FileTransferPieceSize(PortKind kind);

// A negative size counts as empty; pieceSize must be positive.
PiecePlan PlanPieces(int64_t size, int64_t pieceSize);

}  // namespace tagwright
