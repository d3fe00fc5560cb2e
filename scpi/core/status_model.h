// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/errors.h"
#include "scpi/core/status_register.h"

#include <cstddef>
#include <cstdint>
#include <deque>

// IEEE 488.2's status reporting as this instrument keeps it: the error queue, the standard
// event status register (ESR) with its enable register (ESE), and the status byte (STB) with
// its service request enable (SRE), and SCPI's OPERation and QUEStionable registers whose
// summaries the status byte carries. One model for the instrument, whoever is connected.
class StatusModel
{
public:
    // ESR bits.
    static constexpr std::uint8_t OperationComplete = 0x01;
    static constexpr std::uint8_t QueryErrorBit = 0x04;
    static constexpr std::uint8_t DeviceErrorBit = 0x08;
    static constexpr std::uint8_t ExecutionErrorBit = 0x10;
    static constexpr std::uint8_t CommandErrorBit = 0x20;
    static constexpr std::uint8_t PowerOn = 0x80;
    // STB bits.
    static constexpr std::uint8_t ErrorAvailable = 0x04;
    static constexpr std::uint8_t QuestionableSummary = 0x08;
    static constexpr std::uint8_t EventSummary = 0x20;
    static constexpr std::uint8_t MasterSummary = 0x40;
    static constexpr std::uint8_t OperationSummary = 0x80;

    // The queue holds this many; one more turns the last into -350 "Queue overflow".
    static constexpr std::size_t QueueLength = 16;

    StatusModel() = default;

    // Queues the error and sets its class's ESR bit.
    void Push(ScpiError error);
    // The oldest error, taken off the queue; 0,"No error" when it is empty.
    ScpiError Next();
    std::size_t Count() const { return queue_.size(); }

    void SetEvent(std::uint8_t bits) { esr_ |= bits; }
    // *ESR?: the register, cleared by reading.
    std::uint8_t TakeEsr();
    std::uint8_t ese() const { return ese_; }
    void SetEse(std::uint8_t v) { ese_ = v; }
    std::uint8_t sre() const { return sre_; }
    void SetSre(std::uint8_t v) { sre_ = static_cast<std::uint8_t>(v & ~MasterSummary); }
    // *STB?: the status byte, read without clearing anything.
    std::uint8_t Stb() const;
    // *CLS: the queue and the event registers emptied; the enable registers, the transition
    // filters and the conditions stay.
    void Clear();

    // STATus:OPERation and STATus:QUEStionable; STATus:PRESet presets both.
    StatusRegister &operation() { return operation_; }
    StatusRegister &questionable() { return questionable_; }
    const StatusRegister &operation() const { return operation_; }
    const StatusRegister &questionable() const { return questionable_; }

private:
    std::deque<ScpiError> queue_;
    std::uint8_t esr_ = PowerOn; // the server's start is this instrument's power-on
    std::uint8_t ese_ = 0;
    std::uint8_t sre_ = 0;
    StatusRegister operation_;
    StatusRegister questionable_;
};
