/*
 * Reseeds the generator from the high-resolution clock, folding both 32-bit halves of its tick
 * count together.
 */
#include "randomsource.h"

#include <chrono>

void ClockRandomSource::seedFromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_generator.seed(quint32(now) ^ quint32(quint64(now) >> 32));
}
