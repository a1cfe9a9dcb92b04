#pragma once
// A command is bound to one handler of one vehicle: the handler takes (on, amount). Vehicles make
// one command per control they offer; every wiring owns a clone, so two inputs bound to the same
// control never share an analog amount or a switch state.

#include <memory>

namespace qw {

class Command
{
public:
    virtual ~Command() = default;
    // Acts on the current value.
    virtual void Apply() = 0;
    // Undoes whatever the command holds.
    virtual bool Release() { return true; }
    // The same vehicle, handler and constant, with value and state reset.
    virtual std::unique_ptr<Command> Clone() const = 0;
    // Whether, and how much, the command is engaged.
    virtual int IsActive() const = 0;

    int value = 0;
};

// The handler of a vehicle kind V; its result tells whether the vehicle took the call, and commands
// do not read it. A handler declared in a base class of V converts to this type, and the call then
// reaches the right base object even for kinds with two base classes.
template <class V> using Handler = bool (V::*)(bool on, int amount);

// What every command kind holds: the vehicle, its handler and one constant (a scale or a parameter).
template <class V> class BoundCommand : public Command
{
protected:
    BoundCommand(V* vehicle, Handler<V> handler, int constant)
        : vehicle_(vehicle), handler_(handler), constant_(constant)
    {
    }
    void Call(bool on, int amount) const { (vehicle_->*handler_)(on, amount); }
    // A fresh command of the same kind and binding.
    template <class Kind> std::unique_ptr<Command> Fresh() const
    {
        return std::make_unique<Kind>(vehicle_, handler_, constant_);
    }

    V* vehicle_; // the vehicle that owns the command
    Handler<V> handler_;
    int constant_;
};

// Adds value x scale into the vehicle. It always withdraws the amount it applied last before
// applying the new one, so several inputs can add their amounts into one accumulator.
template <class V> class Analog : public BoundCommand<V>
{
public:
    Analog(V* vehicle, Handler<V> handler, int scale) : BoundCommand<V>(vehicle, handler, scale) {}

    void Apply() override
    {
        if (amount_ != 0)
            this->Call(false, amount_);
        amount_ = this->value * this->constant_;
        if (this->value != 0)
            this->Call(true, amount_);
    }
    bool Release() override
    {
        if (amount_ != 0)
            this->Call(false, amount_);
        amount_ = 0;
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return this->template Fresh<Analog>(); }
    int IsActive() const override { return amount_; }

private:
    int amount_ = 0; // the amount applied last
};

// Follows the value: on while the input is held.
template <class V> class Button : public BoundCommand<V>
{
public:
    Button(V* vehicle, Handler<V> handler, int parameter) : BoundCommand<V>(vehicle, handler, parameter) {}

    void Apply() override { this->Call(this->value != 0, this->constant_); }
    bool Release() override
    {
        this->Call(false, this->constant_);
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return this->template Fresh<Button>(); }
    int IsActive() const override { return this->value != 0; }
};

// Toggles on each press; a release (zero value) does nothing.
template <class V> class Switch : public BoundCommand<V>
{
public:
    Switch(V* vehicle, Handler<V> handler, int parameter) : BoundCommand<V>(vehicle, handler, parameter) {}

    void Apply() override
    {
        if (this->value == 0)
            return;
        state_ = !state_;
        this->Call(state_, this->constant_);
    }
    bool Release() override
    {
        state_ = false;
        this->Call(false, this->constant_);
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return this->template Fresh<Switch>(); }
    int IsActive() const override { return state_; }

private:
    bool state_ = false;
};

} // namespace qw
