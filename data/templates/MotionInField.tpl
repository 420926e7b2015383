(w = (11.a['a']? ' with AggregationTime(' 11.a['a'] ')' : '' ))'MotionDetector #' 1.b ' := {' 2.b (1.a ? ' Field #' 1.a : '' ) '};\n''external SimpleState #' 1.b ' := DetectedMotion #' 1.b w ';' 
