// A late-bound reference to a Python object: the program calls the object's
// methods by name with arguments in order, and the reference keeps the object
// alive while any copy of it is held. Every call takes the interpreter lock
// itself, so references may be used and dropped on any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TVxVariant;

class TVxPyObject {
public:
    TVxPyObject() = default;

    // False for a reference that holds no object at all (not even None).
    bool Assigned() const { return static_cast<bool>(holder_); }
    bool IsNone() const;

    // obj.method(args...) with the arguments in order; the answer converted
    // as the bridge converts every answer (see TVxVariant).
    TVxVariant Call(const std::string& method, const std::vector<TVxVariant>& args) const;
    TVxVariant Call(const std::string& method) const;
    // The attribute `name`: called without arguments when it is callable,
    // otherwise its value.
    TVxVariant CallOrGet(const std::string& name) const;
    // str(obj), as Windows-1252 text.
    std::string ToString() const;

    // The bridge's own access to the held PyObject* (borrowed); nullptr when unassigned.
    void* Handle() const;
    // Takes a new reference to a PyObject* (the bridge's own use).
    static TVxPyObject FromHandle(void* pyObject);

private:
    struct Holder;
    std::shared_ptr<Holder> holder_;
};
