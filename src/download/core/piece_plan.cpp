/*
 * Does the arithmetic of cutting a file into writes: 12000 bytes in pieces of 5120 give 2 whole
 * pieces and a last one of 1760.
 */
#include "download/core/piece_plan.h"

#include <limits>

namespace tagwright {

int PiecePlan::ProgressMaximum() const {
  // Compared in 64 bits, before the cast could lose high bits.
  constexpr int64_t MAX = std::numeric_limits<int>::max();
  return static_cast<int>(wholePieces < MAX ? wholePieces : MAX);
}

int64_t FileTransferPieceSize(PortKind kind) {
  return kind == PortKind::Ethernet ? ETHERNET_PIECE_SIZE : DEVICE_PIECE_SIZE;
}

PiecePlan PlanPieces(int64_t size, int64_t pieceSize) {
  PiecePlan plan;
  plan.size = size > 0 ? size : 0;
  plan.pieceSize = pieceSize;
  plan.wholePieces = plan.size / pieceSize;
  plan.lastPiece = plan.size % pieceSize;
  return plan;
}

}  // namespace tagwright
