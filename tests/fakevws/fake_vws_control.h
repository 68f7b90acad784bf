#pragma once

// The fake service driven from another process: the Windows test suites run under Wine and reach
// a native fake service through this control channel (plain HTTP on 127.0.0.1). Each command is
// a POST of a JSON object to /<command>; byte strings travel in base64. Commands: create (cert,
// key -> id, port), stop, account, contractPath, contractInn, document, enqueue, requests,
// sessions, reset. fake_vws_remote.cpp is the other end.
//
// Serves until the process is killed; returns only when the port cannot be bound.
int serveFakeVwsControl(int port);
