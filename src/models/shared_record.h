#pragma once

#include <memory>

// A record built in the block its shared pointer keeps it in. The records' fields are const,
// so a record built first and handed to std::make_shared would be copied field by field, each
// text, list and map a reference count raised and dropped again, rather than moved:
//   return sharedRecord<PearlCard>([&] { return PearlCard{.id = ..., .value = ...}; });
// `make` returns the record by value and runs once, inside the construction.
template <class Record, class Make> std::shared_ptr<const Record> sharedRecord(Make&& make)
{
    struct BuiltInPlace {
        Make& make;
        // The record it returns is the one being constructed: no copy is made.
        operator Record() const { return make(); }
    };
    return std::make_shared<const Record>(BuiltInPlace{make});
}
