/*
 * Builds application block frames in a fixed 4500-byte area and sends each with a single port
 * write. SendBlock builds into a local FrameArea through BuildBlockFrame and treats a returned
 * length of 0 as failure.
 */
#include "engine/block_frame.h"

#include "engine/serial_link.h"

std::size_t BuildBlockFrame(const std::uint8_t* data, std::uint8_t firstBlockByte,
                            int secondBlockByte, std::int16_t lastBlockFlag, int length,
                            FrameArea& send_buff) {
    // A frame that is not the last always carries 512 bytes, whatever length says. With flag 1 and
    // length 0 it carries no data, giving a 15-byte frame with a zero sum.
    const int n = lastBlockFlag == 0 ? kBlockSize : length;
    if (n < 0 || n > kFrameMaxData) return 0;
    send_buff.fill(0);
    send_buff[0] = send_buff[1] = send_buff[2] = send_buff[3] = 0xFF;
    send_buff[4] = 0x00;
    send_buff[5] = static_cast<std::uint8_t>(lastBlockFlag & 0xFF);
    send_buff[6] = 0x00;
    send_buff[7] = 0x00;
    send_buff[8] = firstBlockByte;
    send_buff[9] = static_cast<std::uint8_t>(secondBlockByte & 0xFF);
    send_buff[10] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
    send_buff[11] = static_cast<std::uint8_t>(n & 0xFF);
    // The sum is kept in 32 bits and only its low 16 bits are sent. For example, 512 bytes of 0xFF
    // sum to 130560 = 0x1FE00, sent as FE 00.
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i) {
        // The caller must supply n readable bytes at data.
        send_buff[12 + i] = data[i];
        sum += data[i];
    }
    send_buff[12 + n] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    send_buff[13 + n] = static_cast<std::uint8_t>(sum & 0xFF);
    send_buff[14 + n] = 0xFF;
    // For example, n = 512 gives a 527-byte frame.
    return static_cast<std::size_t>(n) + kFrameOverhead;
}

bool SendBlock(const std::uint8_t* data, std::uint8_t firstBlockByte, int secondBlockByte,
               std::int16_t lastBlockFlag, int length) {
    FrameArea send_buff;
    std::size_t size =
        BuildBlockFrame(data, firstBlockByte, secondBlockByte, lastBlockFlag, length, send_buff);
    if (size == 0) return false;
    // One write: the frame reaches the driver whole, never byte by byte.
    return WritePort(send_buff.data(), size);
}
