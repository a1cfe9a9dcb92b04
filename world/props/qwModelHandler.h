#pragma once
// The placed props of one level with its placement zones and accuracy points. Owned by its level,
// which tells it whose it is when it is built.

class qwLevel;

class qwModelHandler
{
public:
    explicit qwModelHandler(qwLevel* level) : level_(level) {}
    ~qwModelHandler();
    qwModelHandler(const qwModelHandler&) = delete;
    qwModelHandler& operator=(const qwModelHandler&) = delete;

    qwLevel* GetLevel() const { return level_; }

private:
    qwLevel* level_; // the owner
};
