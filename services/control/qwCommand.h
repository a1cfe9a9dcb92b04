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

// The handler of a vehicle kind V. A handler declared in a base class of V converts to this type,
// and the call then reaches the right base object even for kinds with two base classes.
template <class V> using Handler = void (V::*)(bool on, int amount);

// Adds value x scale into the vehicle. It always withdraws the amount it applied last before
// applying the new one, so several inputs can add their amounts into one accumulator.
template <class V> class Analog : public Command
{
public:
    Analog(V* vehicle, Handler<V> handler, int scale) : vehicle_(vehicle), handler_(handler), scale_(scale) {}

    void Apply() override
    {
        if (amount_ != 0)
            (vehicle_->*handler_)(false, amount_);
        amount_ = value * scale_;
        if (value != 0)
            (vehicle_->*handler_)(true, amount_);
    }
    bool Release() override
    {
        if (amount_ != 0)
            (vehicle_->*handler_)(false, amount_);
        amount_ = 0;
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<Analog>(vehicle_, handler_, scale_); }
    int IsActive() const override { return amount_; }

private:
    V* vehicle_; // the vehicle that owns the command
    Handler<V> handler_;
    int scale_;
    int amount_ = 0; // the amount applied last
};

// Follows the value: on while the input is held.
template <class V> class Button : public Command
{
public:
    Button(V* vehicle, Handler<V> handler, int parameter) : vehicle_(vehicle), handler_(handler), parameter_(parameter)
    {
    }

    void Apply() override { (vehicle_->*handler_)(value != 0, parameter_); }
    bool Release() override
    {
        (vehicle_->*handler_)(false, parameter_);
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<Button>(vehicle_, handler_, parameter_); }
    int IsActive() const override { return value != 0; }

private:
    V* vehicle_; // the vehicle that owns the command
    Handler<V> handler_;
    int parameter_;
};

// Toggles on each press; a release (zero value) does nothing.
template <class V> class Switch : public Command
{
public:
    Switch(V* vehicle, Handler<V> handler, int parameter) : vehicle_(vehicle), handler_(handler), parameter_(parameter)
    {
    }

    void Apply() override
    {
        if (value == 0)
            return;
        state_ = !state_;
        (vehicle_->*handler_)(state_, parameter_);
    }
    bool Release() override
    {
        state_ = false;
        (vehicle_->*handler_)(false, parameter_);
        return true;
    }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<Switch>(vehicle_, handler_, parameter_); }
    int IsActive() const override { return state_; }

private:
    V* vehicle_; // the vehicle that owns the command
    Handler<V> handler_;
    int parameter_;
    bool state_ = false;
};

} // namespace qw
