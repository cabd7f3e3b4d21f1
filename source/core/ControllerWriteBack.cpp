/*
 * Gives each slot a lock-free mailbox: the audio thread stores a packed value with a waiting flag,
 * and deliver, run by a 60 Hz timer, by stopDelivering or by the caller, sets the attached
 * parameter and clears the flag only if no newer value arrived meanwhile. A slot must have its
 * parameter attached before deliver runs, or its record keeps waiting.
 */
#include "core/ControllerWriteBack.h"

#include <cstring>

namespace tesk
{

namespace
{
// Often enough that a host recording automation and an open editor follow the pedal closely.
constexpr int deliveriesPerSecond = 60;
} // namespace

ControllerWriteBack::~ControllerWriteBack()
{
    // No timer tick can run deliver on an object being destroyed.
    stopTimer();
}

void ControllerWriteBack::startDelivering()
{
    startTimerHz(deliveriesPerSecond);
}

void ControllerWriteBack::stopDelivering()
{
    stopTimer();
    // Delivers once more after the timer stops, so values posted since the last tick still reach
    // their parameters.
    deliver();
}

void ControllerWriteBack::attach(int slot, juce::RangedAudioParameter& parameter)
{
    parameters[size_t(slot)] = &parameter;
}

// 1.0f, whose bits are 0x3F800000, waiting, packs to 0x7F000001; the shift keeps all 32 value bits
// clear of the flag.
std::uint64_t ControllerWriteBack::pack(float value, bool waiting)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return (std::uint64_t(bits) << 1) | (waiting ? 1u : 0u);
}

float ControllerWriteBack::valueOf(std::uint64_t record)
{
    const auto bits = std::uint32_t(record >> 1);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ControllerWriteBack::post(int slot, float plainValue)
{
    records[size_t(slot)].store(pack(plainValue, true), std::memory_order_release);
}

std::optional<float> ControllerWriteBack::pending(int slot) const
{
    const auto record = records[size_t(slot)].load(std::memory_order_acquire);
    if ((record & 1u) == 0)
        return std::nullopt;
    return valueOf(record);
}

void ControllerWriteBack::discard(int slot)
{
    // A record of 0 has its flag clear, so pending reports nothing and deliver skips it.
    records[size_t(slot)].store(0, std::memory_order_release);
}

void ControllerWriteBack::deliver()
{
    for (size_t slot = 0; slot < parameters.size(); ++slot)
    {
        auto record = records[slot].load(std::memory_order_acquire);
        // A slot with no attached parameter keeps its waiting record.
        if ((record & 1u) == 0 || parameters[slot] == nullptr)
            continue;
        auto& parameter = *parameters[slot];
        parameter.setValueNotifyingHost(parameter.convertTo0to1(valueOf(record)));
        // Delivered, unless the audio thread recorded a newer value meanwhile: that one stays
        // waiting for the next delivery.
        records[slot].compare_exchange_strong(record, record & ~std::uint64_t(1), std::memory_order_acq_rel);
    }
}

} // namespace tesk
