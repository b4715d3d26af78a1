#pragma once

#include <QRandomGenerator>

// Uniform draws in [0, 1) for the making of ID-CODEs.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Seeds the generator anew from the clock.
    virtual void seedFromClock() = 0;
    virtual double next() = 0;
};

class ClockRandomSource : public RandomSource
{
public:
    void seedFromClock() override;
    double next() override { return m_generator.generateDouble(); }

private:
    QRandomGenerator m_generator;
};
