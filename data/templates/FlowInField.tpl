(w = (11.a['a']? ' with AggregationTime(' 11.a['a'] ')' : '' ))'FlowDetector #' 1.b ' := {' 2.a ' ' 2.b (1.a ? ' Field #' 1.a : '' ) '};\n''external SimpleState #' 1.b ' := DetectedFlow #' 1.b w ';' 
