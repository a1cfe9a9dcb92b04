/*
 * Keeps a non-empty stack of matrices whose top is the current world matrix. The constructor seeds
 * one identity, and Pop refuses to remove it, so Top and every method that writes through back()
 * always have an element.
 */
#include "render/math/MatrixStack.h"

namespace math {

MatrixStack::MatrixStack()
{
    stack_.reserve(16);
    stack_.push_back(Identity());
}

void MatrixStack::LoadIdentity()
{
    stack_.back() = Identity();
}

void MatrixStack::LoadMatrix(const Matrix& m)
{
    stack_.back() = m;
}

void MatrixStack::Push()
{
    // With row vectors, MultMatrix makes the top apply first and m after it. MultMatrixLocal makes
    // m apply first, inside the top's frame.
    const Matrix top = stack_.back(); // copy first: push_back may move the storage
    stack_.push_back(top);
}

bool MatrixStack::Pop()
{
    // A stack of one keeps its identity or loaded base, so a Pop without a matching Push leaves
    // the stack intact and returns false.
    if (stack_.size() <= 1) {
        return false;
    }
    stack_.pop_back();
    return true;
}

void MatrixStack::MultMatrix(const Matrix& m)
{
    stack_.back() = Multiply(stack_.back(), m);
}

void MatrixStack::MultMatrixLocal(const Matrix& m)
{
    stack_.back() = Multiply(m, stack_.back());
}

} // namespace math
