#pragma once

// What the leave routine needs of a question screen's timer (BusTimer implements it).
class IQuestionTimer {
public:
    virtual ~IQuestionTimer() = default;
    virtual void ResetTimer() = 0;
};
